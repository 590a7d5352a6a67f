#include "rgba/rgba_yc.h"

#include <algorithm>
#include <cmath>

#include "rgba/rgba_pixel_to_rgba.h"
#if defined(QUENLOR_X86)
#include "rgba/x86/rgba_rows_x86.h"
#elif defined(QUENLOR_NEON)
#include "rgba/arm64/rgba_rows_neon.h"
#endif

namespace {

// Takes a value that is already rounded, since the cast would cut a fraction off. The limits are
// tested first because casting a double outside the type's range is undefined.
uint8_t ClampToByte(double rounded) {
  if (rounded < 0.0) return 0;
  if (rounded > 255.0) return 255;
  return static_cast<uint8_t>(rounded);
}

}  // namespace

PIXEL_YC YcOfRgb(Rgb c) {
  const double k = 4096.0 / 255.0;
  const double r = c.r, g = c.g, b = c.b;
  const double yr = 0.299 * r + 0.587 * g + 0.114 * b;
  // Pure red (255, 0, 0) has yr = 76.245 and gives y = 1225, cb = -691, cr = 2048.
  return PIXEL_YC{static_cast<int16_t>(std::round(yr * k)), static_cast<int16_t>(std::round(((b - yr) / 1.772) * k)),
                  static_cast<int16_t>(std::round(((r - yr) / 1.402) * k))};
}

Rgb RgbOfYc(PIXEL_YC p) {
  const double s = 255.0 / 4096.0;
  const double y = p.y * s, cb = p.cb * s, cr = p.cr * s;
  return Rgb{ClampToByte(std::round(y + 1.402 * cr)), ClampToByte(std::round((y - 0.344136 * cb) - 0.714136 * cr)),
             ClampToByte(std::round(y + 1.772 * cb))};
}

// The forward conversion in whole numbers. With S = 299 R + 587 G + 114 B the
// definition's three values are, exactly, 4096 S / 255000, 1024 (886 B - 299 R
// - 587 G) / 112965 and 2048 (701 R - 587 G - 114 B) / 178755: none of them is
// ever a whole number and a half, and the double definition lies far closer to
// them than to any half, so rounding the exact fractions gives the same
// integers. floor(x + 1/2) is taken in unsigned arithmetic, after an offset
// that keeps the numerators positive (the compiler turns the constant
// divisions into multiplications).
void RgbaRowToYcPlain(const uint8_t* rgba, PIXEL_YC* yc, int32_t n) {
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

// The backward conversion: the definition's own double operations in its order.
void YcRowToRgbaPlain(const PIXEL_YC* yc, const uint8_t* alpha_from, uint8_t* rgba, int32_t n) {
  for (int32_t j = 0; j < n; ++j) rgba_pixel::YcPixelToRgba(yc[j], alpha_from + 4 * j, rgba + 4 * j);
}

void CorrectRgbaByRows(const uint8_t* in, uint8_t* out, int64_t n, RgbaRowToYcFn to_yc, RotatePixelsFn step,
                       const DirectTurn& turn, YcRowToRgbaFn to_rgba) {
  constexpr int32_t kChunk = 1024;
  PIXEL_YC yc[kChunk];
  for (int64_t done = 0; done < n; done += kChunk) {
    const auto m = static_cast<int32_t>(std::min<int64_t>(kChunk, n - done));
    to_yc(in + 4 * done, yc, m);
    step(yc, m, turn);
    to_rgba(yc, in + 4 * done, out + 4 * done, m);
  }
}

void CorrectRgbaPlain(const uint8_t* in, uint8_t* out, int32_t n, const DirectTurn& turn) {
  CorrectRgbaByRows(in, out, n, RgbaRowToYcPlain, RotatePixelsReference, turn, YcRowToRgbaPlain);
}

// Each the widest kernel at or below the level, the widest asked first.
RgbaRowToYcFn RgbaRowToYcFor(CpuLevel level) {
#if defined(QUENLOR_X86)
  if (AtLeast(level, CpuLevel::kAvx2)) return RgbaRowToYcAvx2;
  if (AtLeast(level, CpuLevel::kSse2)) return RgbaRowToYcSse2;
#endif
  // NEON is the ARM64 baseline: the compiler runs the plain loop sixteen
  // pixels at a time already.
  (void)level;
  return RgbaRowToYcPlain;
}

YcRowToRgbaFn YcRowToRgbaFor(CpuLevel level) {
#if defined(QUENLOR_X86)
  if (AtLeast(level, CpuLevel::kAvx2)) return YcRowToRgbaAvx2;
  if (AtLeast(level, CpuLevel::kSse2)) return YcRowToRgbaSse2;
#elif defined(QUENLOR_NEON)
  if (AtLeast(level, CpuLevel::kNeon)) return YcRowToRgbaNeon;
#endif
  return YcRowToRgbaPlain;
}

CorrectRgbaFn CorrectRgbaFor(CpuLevel level) {
#if defined(QUENLOR_X86)
  if (AtLeast(level, CpuLevel::kAvx2)) return CorrectRgbaAvx2;
  if (AtLeast(level, CpuLevel::kSse2)) return CorrectRgbaSse2;
#endif
  // No NEON one pass yet: RgbaCorrection runs NEON's rows and step apart.
  (void)level;
  return CorrectRgbaPlain;
}
