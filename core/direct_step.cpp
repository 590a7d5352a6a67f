/*
 * Picks by CPU level the kernel that turns a run's chroma in place, and holds the portable loop.
 */
#include "direct_step.h"

#if defined(QUENLOR_X86)
#include "x86/rotate_pixels.h"
#elif defined(QUENLOR_NEON)
#include "arm64/rotate_pixels.h"
#endif

void RotatePixelsReference(PIXEL_YC* pixels, int32_t n, const DirectTurn& turn) {
  for (int32_t j = 0; j < n; ++j) {
    const ChromaPair out = TurnChroma(pixels[j].cb, pixels[j].cr, turn);
    pixels[j].cb = out.cb;
    pixels[j].cr = out.cr;
  }
}

RotatePixelsFn DirectStepFor(CpuLevel level) {
  switch (level) {
#if defined(QUENLOR_X86)
    case CpuLevel::kSse2: return RotatePixelsSse2;
    case CpuLevel::kAvx2: return RotatePixelsAvx2;
#elif defined(QUENLOR_NEON)
    case CpuLevel::kNeon: return RotatePixelsNeon;
#endif
    // kReference lands here, as does a level of another architecture, such as kNeon in an x86
    // build.
    default: return RotatePixelsReference;
  }
}
