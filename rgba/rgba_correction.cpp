#include "rgba/rgba_correction.h"

#include <algorithm>

namespace {

// Where the level has a one-pass kernel, it takes runs of up to this many.
constexpr int32_t kOnePass = 1 << 20;

}  // namespace

RgbaCorrection::RgbaCorrection(CpuLevel level)
    : level_(level),
      direct_step_(0.0f, level),
      one_pass_(CorrectRgbaFor(level)),
      to_yc_(RgbaRowToYcFor(level)),
      to_rgba_(YcRowToRgbaFor(level)) {}

bool RgbaCorrection::CorrectFrame(const uint8_t* in, uint8_t* out, int64_t width, int64_t height) const {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return false;
  // Rows are contiguous, so the frame is one run of pixels.
  CorrectRun(in, out, width * height);
  return true;
}

void RgbaCorrection::CorrectRun(const uint8_t* in, uint8_t* out, int64_t pixels) const {
  if (one_pass_ == CorrectRgbaPlain) {
    // No one-pass kernel at this level: a call works through its frame a
    // chunk at a time, by the level's rows and direct step.
    CorrectRgbaByRows(in, out, pixels, to_yc_, direct_step_.form(), direct_step_.turn(), to_rgba_);
    return;
  }
  for (int64_t done = 0; done < pixels; done += kOnePass) {
    const auto n = static_cast<int32_t>(std::min<int64_t>(kOnePass, pixels - done));
    one_pass_(in + 4 * done, out + 4 * done, n, direct_step_.turn());
  }
}
