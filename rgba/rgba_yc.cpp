#include "rgba_yc.h"

#include <cmath>

#include "rgba_yc_rows.h"

namespace {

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
  return PIXEL_YC{static_cast<int16_t>(std::round(yr * k)),
                  static_cast<int16_t>(std::round(((b - yr) / 1.772) * k)),
                  static_cast<int16_t>(std::round(((r - yr) / 1.402) * k))};
}

Rgb RgbOfYc(PIXEL_YC p) {
  const double s = 255.0 / 4096.0;
  const double y = p.y * s, cb = p.cb * s, cr = p.cr * s;
  return Rgb{ClampToByte(std::round(y + 1.402 * cr)),
             ClampToByte(std::round((y - 0.344136 * cb) - 0.714136 * cr)),
             ClampToByte(std::round(y + 1.772 * cb))};
}

#if defined(QUENLOR_RGBA_AVX2)
void RgbaRowToYcAvx2(const uint8_t* rgba, PIXEL_YC* yc, int32_t n);
void YcRowToRgbaAvx2(const PIXEL_YC* yc, const uint8_t* alpha_from, uint8_t* rgba, int32_t n);
#elif defined(QUENLOR_RGBA_NEON)
void RgbaRowToYcNeon(const uint8_t* rgba, PIXEL_YC* yc, int32_t n);
void YcRowToRgbaNeon(const PIXEL_YC* yc, const uint8_t* alpha_from, uint8_t* rgba, int32_t n);
#endif

namespace {

void RgbaRowToYcPortable(const uint8_t* rgba, PIXEL_YC* yc, int32_t n) { rgba_rows::ToYc(rgba, yc, n); }
void YcRowToRgbaPortable(const PIXEL_YC* yc, const uint8_t* alpha_from, uint8_t* rgba, int32_t n) {
  rgba_rows::ToRgba(yc, alpha_from, rgba, n);
}

constexpr RgbaRowForm kForms[] = {
    {"portable", RgbaRowToYcPortable, YcRowToRgbaPortable},
#if defined(QUENLOR_RGBA_AVX2)
    {"avx2", RgbaRowToYcAvx2, YcRowToRgbaAvx2},
#elif defined(QUENLOR_RGBA_NEON)
    {"neon", RgbaRowToYcNeon, YcRowToRgbaNeon},
#endif
};

}  // namespace

std::span<const RgbaRowForm> RgbaRowForms() {
#if defined(QUENLOR_RGBA_AVX2)
  if (FastestCpuLevel() == CpuLevel::kAvx2) return kForms;
#elif defined(QUENLOR_RGBA_NEON)
  if (FastestCpuLevel() == CpuLevel::kNeon) return kForms;
#endif
  return {kForms, 1};
}

const RgbaRowForm& RgbaRowFormFor(CpuLevel level) {
#if defined(QUENLOR_RGBA_AVX2)
  if (level == CpuLevel::kAvx2) return kForms[1];
#elif defined(QUENLOR_RGBA_NEON)
  if (level == CpuLevel::kNeon) return kForms[1];
#endif
  (void)level;
  return kForms[0];
}
