#include "direct_step.h"

#include <cstdlib>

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

// Every kernel built in, each needing at most what those before it need, so
// the ones a CPU can run are always a prefix. Constant: nothing to set up, and
// safe to read from any thread.
constexpr DirectStepKernel kKernels[] = {
    {"reference", RotatePixelsReference},
#if defined(QUENLOR_X86)
    {"sse2", RotatePixelsSse2},
    {"avx2", RotatePixelsAvx2},
#endif
};

std::size_t KernelsThisCpuRuns() {
#if defined(QUENLOR_X86)
  // SSE2 is the baseline of every x86 build.
  return CpuHasAvx2() ? 3 : 2;
#else
  return 1;
#endif
}

bool IsKnownKernel(std::string_view name) {
  for (const DirectStepKernel& kernel : kKernels) {
    if (name == kernel.name) return true;
  }
  return false;
}

}  // namespace

std::span<const DirectStepKernel> DirectStepKernels() { return {kKernels, KernelsThisCpuRuns()}; }

const DirectStepKernel& FastestDirectStep() { return DirectStepKernels().back(); }

const DirectStepKernel* DirectStepNamed(std::string_view name) {
  for (const DirectStepKernel& kernel : DirectStepKernels()) {
    if (name == kernel.name) return &kernel;
  }
  return nullptr;
}

const DirectStepKernel* DirectStepFromEnvironment(std::string* error) {
  const char* forced = std::getenv("QUENLOR_CPU");
  if (forced == nullptr || *forced == '\0') return &FastestDirectStep();
  if (const DirectStepKernel* kernel = DirectStepNamed(forced)) return kernel;
  std::string names;
  for (const DirectStepKernel& kernel : DirectStepKernels()) names += std::string(names.empty() ? "" : ", ") + kernel.name;
  *error = "QUENLOR_CPU=" + std::string(forced) +
           (IsKnownKernel(forced) ? " is not supported by this CPU" : " names no kernel") + " (this CPU runs: " + names +
           ")";
  return nullptr;
}
