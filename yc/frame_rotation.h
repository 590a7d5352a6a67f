#pragma once

#include <cstdint>

#include "core/direct_step.h"
#include "yc/memo_policy.h"
#include "yc/rotation_cache.h"
#include "yc/memo_hits.h"
#include "yc/yc_frame.h"

// Rotates rows in place under the setting of `tag` and `step`: through the
// memo, when one is given, as `plan` says (the rows after a window judged
// against it take the direct step), otherwise by the direct step alone. Every
// way gives every pixel what RotateChroma gives it. One walker takes the
// rows one thread rotates of one frame, in one or more bands; its counts are
// its own. ChromaRotator is the face of this; hosts use that.
class FrameWalker {
 public:
  // `frame_pixels` sizes the windows: the whole frame's pixels, also where
  // this walker takes a part of it.
  // `sharing`: whether other walkers run on the same memo at once.
  FrameWalker(int16_t tag, const DirectStep& step, const MemoHits& hits, SlotSharing sharing, RotationCache* memo,
              const MemoPlan& plan, int64_t frame_pixels);

  void Rows(const YcFrameView& view);

  // Whether the memo paid, for the next frame's plan (MemoJudge).
  bool MemoPaid() const { return memo_ != nullptr && judge_.MemoPaid(window_); }

 private:
  int16_t tag_;
  const DirectStep& step_;
  MemoHitsFn run_of_hits_;
  SlotSharing sharing_;
  RotationCache* memo_;
  bool measured_;
  int64_t window_pixels_;
  MemoJudge judge_;
  MemoCounts window_;
  uint64_t window_start_ = 0;
  // The window of the direct step alone that the judge times, while it runs.
  bool timing_direct_ = false;
  int64_t direct_pixels_ = 0;
};

// The whole frame by one walker that owns the memo; returns whether the memo
// paid.
bool RotateFrameRows(const YcFrameView& view, int16_t tag, const DirectStep& step, const MemoHits& hits,
                     RotationCache* memo, const MemoPlan& plan);
