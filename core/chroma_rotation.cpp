#include "chroma_rotation.h"

#include <cfloat>
#include <cmath>
#include <cstddef>

#include "correction_setting.h"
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

void RotatePixel(PIXEL_YC& pixel, float angle) {
  const ChromaPair out = RotateChroma(pixel.cb, pixel.cr, angle);
  pixel.cb = out.cb;
  pixel.cr = out.cr;
}

void RotateRowDirect(PIXEL_YC* row, int32_t w, float angle) {
  for (int32_t j = 0; j < w; ++j) RotatePixel(row[j], angle);
}

void RotateRowCached(PIXEL_YC* row, int32_t w, RotationCache& cache, int16_t tag, float angle) {
  for (int32_t j = 0; j < w; ++j) {
    PIXEL_YC& pixel = row[j];
    const uint32_t cb_index = static_cast<uint32_t>(pixel.cb + kCacheBias);
    const uint32_t cr_index = static_cast<uint32_t>(pixel.cr + kCacheBias);
    if (cb_index >= kCacheSide || cr_index >= kCacheSide) {
      RotatePixel(pixel, angle);
      continue;
    }
    CacheEntry& slot = cache.slots[cb_index * kCacheSide + cr_index];
    if (slot.tag == tag) {
      pixel.cb = slot.cb;
      pixel.cr = slot.cr;
      continue;
    }
    RotatePixel(pixel, angle);
    slot.cb = pixel.cb;
    slot.cr = pixel.cr;
    slot.tag = tag;
  }
}

}  // namespace

ChromaPair RotateChroma(int16_t cb, int16_t cr, float angle) {
  const double b = cb;
  const double c = cr;
  const double n = b * b + c * c;
  const int32_t r = static_cast<int32_t>(std::sqrt(n));
  if (!(r > 0)) return ChromaPair{cb, cr};

  const double t = std::atan2(b, c);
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

  const double u = r * std::sin(a);
  const double v = r * std::cos(a);
  return ChromaPair{SaturateToInt16(static_cast<int32_t>(u)), SaturateToInt16(static_cast<int32_t>(v))};
}

void RotateFrameChroma(const YcFrameView& view) {
  if (view.h <= 0 || view.w <= 0) return;
  const CorrectionSetting setting = CurrentCorrectionSetting();
  // A setting carrying the empty mark would read never-filled slots as hits.
  RotationCache* cache = setting.tag == kEmptyTag ? nullptr : CurrentRotationCache();
  for (int32_t i = 0; i < view.h; ++i) {
    // Pointer-width index: row * stride must not overflow 32 bits.
    PIXEL_YC* row = view.pixels + static_cast<std::ptrdiff_t>(i) * view.stride;
    if (cache != nullptr) {
      RotateRowCached(row, view.w, *cache, setting.tag, setting.angle);
    } else {
      RotateRowDirect(row, view.w, setting.angle);
    }
  }
}
