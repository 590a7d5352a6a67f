/*
 * Rotates rows through the memo or by the direct step, and in a measured walk switches between
 * them by the clock. Memo rows fill a window of counts; once it is full, the judge may drop the
 * memo or ask for a window of direct rows to time. This state carries over from one Rows call to
 * the next, so MemoPaid is read after the last band.
 */
#include "yc/frame_rotation.h"

#include <cstddef>

#include "yc/memo_row.h"

FrameWalker::FrameWalker(int16_t tag, const DirectStep& step, const MemoHits& hits, SlotSharing sharing,
                         RotationCache* memo, const MemoPlan& plan, int64_t frame_pixels)
    : tag_(tag),
      step_(step),
      run_of_hits_(sharing == SlotSharing::kOwned ? hits.owned : hits.shared),
      sharing_(sharing),
      // A setting carrying the empty mark would read never-filled slots as hits.
      memo_(tag == kEmptyTag || plan.use == MemoUse::kNone ? nullptr : memo),
      measured_(plan.use == MemoUse::kMeasured),
      window_pixels_(MemoWindowPixels(frame_pixels)),
      judge_(plan.costs, plan.trusted),
      // The bands one thread claims follow one another closely: one clock
      // from the first.
      window_start_(measured_ ? MemoTicks() : 0) {}

void FrameWalker::Rows(const YcFrameView& view) {
  if (view.h <= 0 || view.w <= 0) return;
  for (int32_t i = 0; i < view.h; ++i) {
    // Pointer-width index: row * stride must not overflow 32 bits.
    PIXEL_YC* row = view.pixels + static_cast<std::ptrdiff_t>(i) * view.stride;
    if (memo_ == nullptr || timing_direct_) {
      step_(row, view.w);
      if (!timing_direct_) continue;
      direct_pixels_ += view.w;
      if (direct_pixels_ < window_pixels_) continue;
      const uint64_t now = MemoTicks();
      judge_.TimedDirectWindow(direct_pixels_, now - window_start_);
      timing_direct_ = false;
      // Restarted so that the next memo window is not charged for the direct rows.
      window_start_ = now;
      continue;
    }
    if (sharing_ == SlotSharing::kOwned) {
      RotateRowThroughMemo<SlotSharing::kOwned>(row, view.w, *memo_, tag_, step_, run_of_hits_, window_);
    } else {
      RotateRowThroughMemo<SlotSharing::kShared>(row, view.w, *memo_, tag_, step_, run_of_hits_, window_);
    }
    // Tested only at the end of a row, so a window is made of whole rows.
    if (window_.pixels() < window_pixels_) continue;
    if (measured_) {
      const uint64_t now = MemoTicks();
      // A null memo_ is final for this walker: no later row goes through the memo, and MemoPaid
      // returns false.
      if (!judge_.KeepsMemoAfter(window_, now - window_start_)) memo_ = nullptr;
      timing_direct_ = judge_.WantsDirectWindow();
      window_start_ = now;
    } else {
      // Nothing was timed, so the judge gets 0 ticks and its answer is dropped: the memo stays in
      // use.
      judge_.KeepsMemoAfter(window_, 0);
    }
    window_ = MemoCounts{};
  }
}

bool RotateFrameRows(const YcFrameView& view, int16_t tag, const DirectStep& step, const MemoHits& hits,
                     RotationCache* memo, const MemoPlan& plan) {
  // Widened before multiplying: 65536 by 32768 pixels is 2^31, one more than int32_t holds.
  FrameWalker walker(tag, step, hits, SlotSharing::kOwned, memo, plan, int64_t{view.w} * view.h);
  walker.Rows(view);
  return walker.MemoPaid();
}
