#include "direct_step.h"

#include <vector>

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

std::vector<DirectStepKernel> FindKernels() {
  std::vector<DirectStepKernel> kernels = {{"reference", RotatePixelsReference}};
#if defined(QUENLOR_X86)
  kernels.push_back({"sse2", RotatePixelsSse2});
  if (CpuHasAvx2()) kernels.push_back({"avx2", RotatePixelsAvx2});
#endif
  return kernels;
}

}  // namespace

std::span<const DirectStepKernel> DirectStepKernels() {
  static const std::vector<DirectStepKernel> kernels = FindKernels();
  return kernels;
}

const DirectStepKernel& FastestDirectStep() {
  static const DirectStepKernel& fastest = DirectStepKernels().back();
  return fastest;
}
