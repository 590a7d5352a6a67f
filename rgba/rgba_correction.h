#pragma once

#include <cstdint>
#include <memory>

#include "colour_memo.h"
#include "correction_setting.h"
#include "cpu_level.h"
#include "rotation_kernels.h"
#include "rgba_yc.h"

// The correction on frames of RGBA8888 bytes (R, G, B, A in memory order):
// each colour to the core's PIXEL_YC (rgba_yc.h), turned by the direct step,
// and back; alpha passes through. A colour memo in front (colour_memo.h),
// shared by every correction of the process, skips all three for colours met
// before under the same setting; without it the output is the same.
//
// One object per effect instance. Several threads may correct different rows
// of one frame through the same object at once (MLT's slice threads do): each
// call takes its own scratch. The setting changes only between frames.
class RgbaCorrection {
 public:
  // The memo null: every colour is computed.
  explicit RgbaCorrection(CpuLevel level = FastestCpuLevel(),
                          std::shared_ptr<ColourMemo> memo = ColourMemo::Shared());

  // A frame side beyond this is refused (its bytes would pass 32 bits a row).
  static constexpr int64_t kMaxSide = INT32_MAX / 4;

  void SetTag(int16_t tag) {
    setting_ = CorrectionSettingOfTag(tag);
    direct_step_ = DirectStep(setting_.angle, level_);
  }
  int16_t tag() const { return setting_.tag; }
  CpuLevel cpu_level() const { return level_; }
  bool has_memo() const { return memo_ != nullptr; }

  // Corrects height rows of width pixels, contiguous, top row first; in and
  // out may be the same frame. False, with nothing written, when a side is
  // outside 1..kMaxSide.
  bool CorrectFrame(const uint8_t* in, uint8_t* out, int64_t width, int64_t height) const;

  // A frame corrected in runs of its pixels, on several threads at once if
  // need be: one plan for the frame, then CorrectRun on each run. The bytes
  // are those of CorrectFrame; the plan makes the frame's choices (the memo
  // or not, the setting met before or not) once for all its runs.
  struct FramePlan {
    CorrectionSetting setting;
    uint64_t* slots;  // null: every colour computed
    bool setting_met_before;
  };
  FramePlan PlanFrame(int64_t pixels) const;
  void CorrectRun(const uint8_t* in, uint8_t* out, int64_t pixels, const FramePlan& plan) const;

 private:
  struct Scratch;
  // What a run through the memo saw: how many of its slots were filled, under
  // any setting, and how often a pixel's slot lay on another page than the
  // slot before.
  struct MemoSeen {
    int32_t filled;
    int32_t page_changes;
  };
  void CorrectPixels(const uint8_t* in, uint8_t* out, int32_t n, PIXEL_YC* yc) const;
  MemoSeen CorrectThroughMemo(const uint8_t* in, uint8_t* out, int32_t n, const CorrectionSetting& setting,
                          uint64_t* slots, Scratch& scratch) const;

  CorrectionSetting setting_{0, 0.0f};
  CpuLevel level_;
  DirectStep direct_step_;  // under setting_'s angle
  const RgbaRowForm& rows_;
  std::shared_ptr<ColourMemo> memo_;
};
