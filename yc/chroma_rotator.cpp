/*
 * Keeps one setting, as a tag and a direct step, beside an optional memo. RotateFrameRows gets
 * both, for a whole frame or for each claimed band. Until SetSetting is called the tag and angle
 * are zero; until EnsureRotationCache succeeds, frames take the direct step.
 */
#include "chroma_rotator.h"

#include "frame_rotation.h"

ChromaRotator::ChromaRotator(CpuLevel level, TableMemory memory)
    : level_(level), direct_step_(0.0f, level), run_of_hits_(TableHitsFor(level)), memory_(memory) {}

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

void ChromaRotator::RotateFrameChroma(const YcFrameView& view) {
  RotateFrameRows(view, tag_, direct_step_, run_of_hits_, memo_.as<RotationCache>());
}

void ChromaRotator::RotateClaimedRows(const YcFrameView& view, RowClaims& claims, int32_t rows_per_claim) const {
  for (RowClaims::Band band = claims.Claim(rows_per_claim); band.first < band.end;
       band = claims.Claim(rows_per_claim)) {
    RotateFrameRows(RowsOf(view, band.first, band.end), tag_, direct_step_, run_of_hits_, memo_.as<RotationCache>());
  }
}
