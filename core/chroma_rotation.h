#pragma once

#include <cstdint>

#include "pixel_yc.h"

// One frame in the host's buffer: row i, column j is pixels[i * stride + j].
struct YcFrameView {
  PIXEL_YC* pixels;
  int32_t w;
  int32_t h;
  int32_t stride;
};

struct ChromaPair {
  int16_t cb;
  int16_t cr;
};

// The filter's own value of pi; it shows in the output, so it is not M_PI.
inline constexpr double kPi = 3.141592;
inline constexpr double kInvPi = 1.0 / kPi;
inline constexpr double kInv180 = 1.0 / 180.0;

// Turns (cb, cr) by angle degrees in polar form: whole-number length, new
// direction, each component truncated toward zero and kept within 16 bits.
ChromaPair RotateChroma(int16_t cb, int16_t cr, float angle);

// Rotates every pixel of the w x h rectangle in place with the current setting,
// through the memo table while it is present.
void RotateFrameChroma(const YcFrameView& view);
