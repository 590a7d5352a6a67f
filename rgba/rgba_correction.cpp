#include "rgba_correction.h"

#include <algorithm>

namespace {

// A call works through its frame this many pixels at a time, their YC values
// on its own stack: in the first level of cache between the three steps,
// nothing shared between threads, nothing that can fail to be had.
constexpr int32_t kChunk = 1024;
// Where the level has a one-pass form, it takes runs of up to this many.
constexpr int32_t kOnePass = 1 << 20;

}  // namespace

RgbaCorrection::RgbaCorrection(CpuLevel level)
    : level_(level), direct_step_(0.0f, level), rows_(RgbaRowFormFor(level)) {}

bool RgbaCorrection::CorrectFrame(const uint8_t* in, uint8_t* out, int64_t width, int64_t height) const {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return false;
  // Rows are contiguous, so the frame is one run of pixels.
  CorrectRun(in, out, width * height);
  return true;
}

void RgbaCorrection::CorrectRun(const uint8_t* in, uint8_t* out, int64_t pixels) const {
  if (rows_.correct != nullptr) {
    for (int64_t done = 0; done < pixels; done += kOnePass) {
      const auto n = static_cast<int32_t>(std::min<int64_t>(kOnePass, pixels - done));
      rows_.correct(in + 4 * done, out + 4 * done, n, direct_step_.turn());
    }
    return;
  }
  PIXEL_YC yc[kChunk];
  for (int64_t done = 0; done < pixels; done += kChunk) {
    const auto n = static_cast<int32_t>(std::min<int64_t>(kChunk, pixels - done));
    rows_.to_yc(in + 4 * done, yc, n);
    direct_step_(yc, n);
    rows_.to_rgba(yc, in + 4 * done, out + 4 * done, n);
  }
}
