#include "yc/chroma_rotator.h"

#include "yc/frame_rotation.h"

ChromaRotator::ChromaRotator(CpuLevel level, TableMemory memory)
    : level_(level),
      direct_step_(0.0f, level),
      memo_hits_(MemoHitsFor(level)),
      memory_(memory),
      memo_costs_(MemoCostsFor(level)) {}

void ChromaRotator::SetSetting(const CorrectionSetting& setting) {
  // The turn costs a few correctly rounded sines and cosines: made only when
  // the angle changes.
  if (setting.angle != direct_step_.angle() || setting.tag != tag_) direct_step_ = DirectStep(setting.angle, level_);
  // Set after the comparison above, which needs the previous tag.
  tag_ = setting.tag;
}

void ChromaRotator::EnsureRotationCache() {
  if (!memo_) memo_ = MakeRotationCache(memory_);
}

void ChromaRotator::ReleaseRotationCache() { memo_ = TableBlock(); }

MemoPlan ChromaRotator::Plan() const {
  return MemoPlan{memo_use_, memo_costs_, memo_paid_.load(std::memory_order_relaxed)};
}

void ChromaRotator::Judge(bool memo_paid) const {
  // While the memo is absent there is nothing to judge.
  if (memo_ && memo_use_ == MemoUse::kMeasured) memo_paid_.store(memo_paid, std::memory_order_relaxed);
}

void ChromaRotator::RotateFrameChroma(const YcFrameView& view) {
  // One thread, nothing else of the rotator meanwhile: the walk owns the slots.
  Judge(RotateFrameRows(view, tag_, direct_step_, memo_hits_, memo_.as<RotationCache>(), Plan()));
}

void ChromaRotator::RotateClaimedRows(const YcFrameView& view, RowClaims& claims, int32_t rows_per_claim) const {
  // Each thread judges the rows it claims by its own counts.
  FrameWalker walker(tag_, direct_step_, memo_hits_, SlotSharing::kShared, memo_.as<RotationCache>(), Plan(),
                     int64_t{view.w} * view.h);
  bool any = false;
  for (RowClaims::Band band = claims.Claim(rows_per_claim); band.first < band.end;
       band = claims.Claim(rows_per_claim)) {
    walker.Rows(RowsOf(view, band.first, band.end));
    any = true;
  }
  if (any) Judge(walker.MemoPaid());
}
