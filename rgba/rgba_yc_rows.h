#pragma once
// The row loops behind the RGBA row forms (rgba_yc.h), written so that the compiler
// can run them several pixels at a time; included once per instruction set, so
// everything here stays private to the including file.

#include <cstdint>

#include "pixel_yc.h"

namespace rgba_rows {
namespace {

// The forward conversion in whole numbers. With S = 299 R + 587 G + 114 B the
// definition's three values are, exactly, 4096 S / 255000, 1024 (886 B - 299 R
// - 587 G) / 112965 and 2048 (701 R - 587 G - 114 B) / 178755: none of them is
// ever a whole number and a half, and the double definition lies far closer to
// them than to any half, so rounding the exact fractions gives the same
// integers. floor(x + 1/2) is taken in unsigned arithmetic, after an offset
// that keeps the numerators positive (the compiler turns the constant
// divisions into multiplications).
inline void ToYc(const uint8_t* rgba, PIXEL_YC* yc, int32_t n) {
  for (int32_t j = 0; j < n; ++j) {
    const int32_t r = rgba[4 * j], g = rgba[4 * j + 1], b = rgba[4 * j + 2];
    const int32_t s = 299 * r + 587 * g + 114 * b;
    const int32_t t = 886 * b - 299 * r - 587 * g;
    const int32_t u = 701 * r - 587 * g - 114 * b;
    const uint32_t y = static_cast<uint32_t>(1024 * s + 31875) / 63750u;
    const uint32_t cb = static_cast<uint32_t>(2048 * t + 112965 + 2048 * 225930) / 225930u;
    const uint32_t cr = static_cast<uint32_t>(4096 * u + 178755 + 2048 * 357510) / 357510u;
    yc[j].y = static_cast<int16_t>(y);
    yc[j].cb = static_cast<int16_t>(static_cast<int32_t>(cb) - 2048);
    yc[j].cr = static_cast<int16_t>(static_cast<int32_t>(cr) - 2048);
  }
}

// Rounds halves away from zero and clamps to 0..255. x - trunc(x) is exact, so
// the half test is too.
inline uint8_t RoundToByte(double x) {
  // Any PIXEL_YC gives values within a few thousand: int32 holds them.
  const int32_t t = static_cast<int32_t>(x);
  const double f = x - static_cast<double>(t);
  const int32_t v = t + (f >= 0.5) - (f <= -0.5);
  return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// The backward conversion: the definition's own double operations in its order.
inline void ToRgba(const PIXEL_YC* yc, const uint8_t* alpha_from, uint8_t* rgba, int32_t n) {
  const double s = 255.0 / 4096.0;
  for (int32_t j = 0; j < n; ++j) {
    const double y = yc[j].y * s, cb = yc[j].cb * s, cr = yc[j].cr * s;
    rgba[4 * j] = RoundToByte(y + 1.402 * cr);
    rgba[4 * j + 1] = RoundToByte((y - 0.344136 * cb) - 0.714136 * cr);
    rgba[4 * j + 2] = RoundToByte(y + 1.772 * cb);
    rgba[4 * j + 3] = alpha_from[4 * j + 3];
  }
}

}  // namespace
}  // namespace rgba_rows
