#pragma once

#include <cstdint>

#include "core/correction_setting.h"
#include "core/cpu_level.h"
#include "core/direct_step.h"
#include "rgba/rgba_yc.h"

// The correction on frames of RGBA8888 bytes (R, G, B, A in memory order):
// each colour to the core's PIXEL_YC (rgba_yc.h), turned by the direct step,
// and back; alpha passes through. Every pixel is computed: at AVX2 that costs
// about what looking colours up in a memo of them did on a warm frame, and
// less on new settings, first frames and many instances (docs/performance.md);
// it needs no memory.
//
// One object per effect instance. Several threads may correct different rows
// of one frame through the same object at once (MLT's slice threads do): each
// call takes its own scratch. The setting changes only between frames.
class RgbaCorrection {
 public:
  explicit RgbaCorrection(CpuLevel level);

  // A frame side beyond this is refused (its bytes would pass 32 bits a row).
  static constexpr int64_t kMaxSide = INT32_MAX / 4;

  void SetTag(int16_t tag) {
    if (tag == tag_) return;
    tag_ = tag;
    direct_step_ = DirectStep(CorrectionSettingOfTag(tag).angle, level_);
  }
  int16_t tag() const { return tag_; }

  // Corrects height rows of width pixels, contiguous, top row first; in and
  // out may be the same frame. False, with nothing written, when a side is
  // outside 1..kMaxSide.
  bool CorrectFrame(const uint8_t* in, uint8_t* out, int64_t width, int64_t height) const;

  // A run of a frame's pixels, for callers that split frames over threads:
  // the bytes are those CorrectFrame writes there.
  void CorrectRun(const uint8_t* in, uint8_t* out, int64_t pixels) const;

 private:
  // The setting: its tag, and its angle only in the step's turn.
  int16_t tag_ = 0;
  CpuLevel level_;
  DirectStep direct_step_;  // under tag_'s angle
  // The level's forms: its one-pass kernel, or (where CorrectRgbaFor gives
  // the plain form) its rows and direct step apart.
  CorrectRgbaFn one_pass_;
  RgbaRowToYcFn to_yc_;
  YcRowToRgbaFn to_rgba_;
};
