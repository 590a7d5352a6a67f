#pragma once
// The plain backward step of one pixel, the body of YcRowToRgbaPlain
// (rgba_yc.cpp): inline here so that a kernel finishing the few lanes its
// vector steps left (x86/rgba_turn_kernel.inc) keeps them in its own loop,
// where a call costs the one pass about 1 %. Everything here has internal
// linkage (the unnamed namespace): each file compiles its own copy with its
// own flags, and no inline code is shared between instruction sets.

#include <cstdint>

#include "core/pixel_yc.h"

namespace rgba_pixel {
namespace {

// Rounds halves away from zero and clamps to 0..255. x - trunc(x) is exact, so
// the half test is too.
inline uint8_t RoundToByte(double x) {
  // Any PIXEL_YC gives values within a few thousand: int32 holds them.
  const int32_t t = static_cast<int32_t>(x);
  const double f = x - static_cast<double>(t);
  const int32_t v = t + (f >= 0.5) - (f <= -0.5);
  return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// The definition's own double operations in its order (RgbOfYc, rgba_yc.h),
// alpha from alpha_from.
inline void YcPixelToRgba(const PIXEL_YC& p, const uint8_t* alpha_from, uint8_t* rgba) {
  const double s = 255.0 / 4096.0;
  const double y = p.y * s, cb = p.cb * s, cr = p.cr * s;
  rgba[0] = RoundToByte(y + 1.402 * cr);
  rgba[1] = RoundToByte((y - 0.344136 * cb) - 0.714136 * cr);
  rgba[2] = RoundToByte(y + 1.772 * cb);
  rgba[3] = alpha_from[3];
}

}  // namespace
}  // namespace rgba_pixel
