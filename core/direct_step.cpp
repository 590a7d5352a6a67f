#include "direct_step.h"

#include "chroma_rotation.h"

#if defined(QUENLOR_X86)
#include "x86/rotate_pixels.h"
#endif

namespace {

void RotatePixelsReference(PIXEL_YC* pixels, int32_t n, float angle) {
  for (int32_t j = 0; j < n; ++j) {
    const ChromaPair out = RotateChroma(pixels[j].cb, pixels[j].cr, angle);
    pixels[j].cb = out.cb;
    pixels[j].cr = out.cr;
  }
}

// Found on first use. No function-local statics: their thread-safe guards
// would pull threading support into the plug-in, which runs on one thread.
DirectStepKernel g_kernels[3];
std::size_t g_kernel_count = 0;

void FindKernels() {
  g_kernels[g_kernel_count++] = {"reference", RotatePixelsReference};
#if defined(QUENLOR_X86)
  g_kernels[g_kernel_count++] = {"sse2", RotatePixelsSse2};
  if (CpuHasAvx2()) g_kernels[g_kernel_count++] = {"avx2", RotatePixelsAvx2};
#endif
}

}  // namespace

std::span<const DirectStepKernel> DirectStepKernels() {
  if (g_kernel_count == 0) FindKernels();
  return {g_kernels, g_kernel_count};
}

const DirectStepKernel& FastestDirectStep() { return DirectStepKernels().back(); }
