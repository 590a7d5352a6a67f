/*
 * Picks the pixel kernel for a CPU level and holds the plain loop it falls back to.
 */
#include "core/direct_step.h"

#if defined(QUENLOR_X86)
#include "core/x86/rotate_pixels.h"
#elif defined(QUENLOR_NEON)
#include "core/arm64/rotate_pixels.h"
#endif

void RotatePixelsReference(PIXEL_YC* pixels, int32_t n, const DirectTurn& turn) {
  for (int32_t j = 0; j < n; ++j) {
    // Both results need the old cb and cr, so neither is stored before both exist.
    const ChromaPair out = TurnChroma(pixels[j].cb, pixels[j].cr, turn);
    pixels[j].cb = out.cb;
    pixels[j].cr = out.cr;
  }
}

RotatePixelsFn DirectStepFor(CpuLevel level) {
  // The widest kernel at or below the level, the widest asked first.
#if defined(QUENLOR_X86)
  if (AtLeast(level, CpuLevel::kAvx2)) return RotatePixelsAvx2;
  if (AtLeast(level, CpuLevel::kSse2)) return RotatePixelsSse2;
#elif defined(QUENLOR_NEON)
  if (AtLeast(level, CpuLevel::kNeon)) return RotatePixelsNeon;
#endif
  // On x86 kNeon (0x20) ends here too: its high four bits, 2 against 1, fail both tests.
  return RotatePixelsReference;
}
