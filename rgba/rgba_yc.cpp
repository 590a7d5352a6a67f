#include "rgba_yc.h"

#include <cmath>
#include <vector>

#include "rgba_yc_rows.h"
#if defined(QUENLOR_X86)
#include "x86/rgba_rows_x86.h"
#elif defined(QUENLOR_NEON)
#include "arm64/rgba_rows_neon.h"
#endif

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
  return PIXEL_YC{static_cast<int16_t>(std::round(yr * k)), static_cast<int16_t>(std::round(((b - yr) / 1.772) * k)),
                  static_cast<int16_t>(std::round(((r - yr) / 1.402) * k))};
}

Rgb RgbOfYc(PIXEL_YC p) {
  const double s = 255.0 / 4096.0;
  const double y = p.y * s, cb = p.cb * s, cr = p.cr * s;
  return Rgb{ClampToByte(std::round(y + 1.402 * cr)), ClampToByte(std::round((y - 0.344136 * cb) - 0.714136 * cr)),
             ClampToByte(std::round(y + 1.772 * cb))};
}

namespace {

void RgbaRowToYcPortable(const uint8_t* rgba, PIXEL_YC* yc, int32_t n) { rgba_rows::ToYc(rgba, yc, n); }
void YcRowToRgbaPortable(const PIXEL_YC* yc, const uint8_t* alpha_from, uint8_t* rgba, int32_t n) {
  rgba_rows::ToRgba(yc, alpha_from, rgba, n);
}

constexpr RgbaRowForm kPortable{"portable", RgbaRowToYcPortable, YcRowToRgbaPortable, nullptr};
#if defined(QUENLOR_X86)
constexpr RgbaRowForm kSse2{"sse2", RgbaRowToYcSse2, YcRowToRgbaSse2, CorrectRgbaSse2};
constexpr RgbaRowForm kAvx2{"avx2", RgbaRowToYcAvx2, YcRowToRgbaAvx2, CorrectRgbaAvx2};
#elif defined(QUENLOR_NEON)
constexpr RgbaRowForm kNeon{"neon", RgbaRowToYcNeon, YcRowToRgbaNeon, nullptr};
#endif

}  // namespace

std::span<const RgbaRowForm> RgbaRowForms() {
  // One form a level this CPU runs, the reference's first.
  static const std::vector<RgbaRowForm> forms = [] {
    std::vector<RgbaRowForm> f;
    for (CpuLevel level : CpuLevels()) f.push_back(RgbaRowFormFor(level));
    return f;
  }();
  return forms;
}

const RgbaRowForm& RgbaRowFormFor(CpuLevel level) {
  // The widest rows at or below the level, the widest asked first.
#if defined(QUENLOR_X86)
  if (AtLeast(level, CpuLevel::kAvx2)) return kAvx2;
  if (AtLeast(level, CpuLevel::kSse2)) return kSse2;
#elif defined(QUENLOR_NEON)
  if (AtLeast(level, CpuLevel::kNeon)) return kNeon;
#endif
  return kPortable;
}
