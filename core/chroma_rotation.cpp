#include "chroma_rotation.h"

#include <cfloat>
#include <cmath>
#include <cstddef>

#include "cached_row.h"
#include "correction_setting.h"
#include "correctly_rounded_trig.h"
#include "direct_step.h"
#include "rotation_cache.h"

#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error "double arithmetic must be plain IEEE double: build with SSE2 (-msse2 -mfpmath=sse)"
#endif

namespace {

// A component only leaves 16 bits when cb^2 + cr^2 >= 2^30; wrapping would flip
// its sign, so it takes the nearest limit.
int16_t SaturateToInt16(int32_t value) {
  if (value > INT16_MAX) return INT16_MAX;
  if (value < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(value);
}

}  // namespace

ChromaPair RotateChroma(int16_t cb, int16_t cr, float angle) {
  const double b = cb;
  const double c = cr;
  const double n = b * b + c * c;
  const int32_t r = static_cast<int32_t>(std::sqrt(n));
  if (!(r > 0)) return ChromaPair{cb, cr};

  const double t = correctly_rounded::Atan2(b, c);
  double d = t * 180.0;
  d = d * kInvPi;
  d = d - static_cast<double>(angle);
  // One correction only: d may stay outside 0..360, and that is how it goes on.
  if (d > 360.0) {
    d = d + -360.0;
  } else if (d < 0.0) {
    d = d + 360.0;
  }
  double a = d * kPi;
  a = a * kInv180;

  const double u = r * correctly_rounded::Sin(a);
  const double v = r * correctly_rounded::Cos(a);
  return ChromaPair{SaturateToInt16(static_cast<int32_t>(u)), SaturateToInt16(static_cast<int32_t>(v))};
}

void RotateFrameChroma(const YcFrameView& view) {
  if (view.h <= 0 || view.w <= 0) return;
  const CorrectionSetting setting = CurrentCorrectionSetting();
  // A setting carrying the empty mark would read never-filled slots as hits.
  RotationCache* cache = setting.tag == kEmptyTag ? nullptr : CurrentRotationCache();
  const RotatePixelsFn direct = FastestDirectStep().rotate_pixels;
  for (int32_t i = 0; i < view.h; ++i) {
    // Pointer-width index: row * stride must not overflow 32 bits.
    PIXEL_YC* row = view.pixels + static_cast<std::ptrdiff_t>(i) * view.stride;
    if (cache != nullptr) {
      RotateRowCached(row, view.w, *cache, setting.tag, setting.angle, direct);
    } else {
      direct(row, view.w, setting.angle);
    }
  }
}
