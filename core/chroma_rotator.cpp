/*
 * Owns one rotation table and passes it, with the setting, turn and kernels, to RotateFrameRows
 * for a whole frame or for claimed bands of it. SetSetting keeps turn_ in step with the angle. The
 * table is made only by EnsureRotationCache; until then a null table_ is passed on.
 */
#include "chroma_rotator.h"

#include <utility>

#include "frame_rotation.h"

ChromaRotator::ChromaRotator(CpuLevel level, TableMemory memory)
    : level_(level), kernels_(RotationKernelsFor(level)), memory_(memory) {}

ChromaRotator::~ChromaRotator() { ReleaseRotationCache(); }

// Nulling the source's table_ leaves one owner, so the table is not freed twice.
ChromaRotator::ChromaRotator(ChromaRotator&& other) noexcept
    : setting_(other.setting_),
      turn_(other.turn_),
      level_(other.level_),
      kernels_(other.kernels_),
      memory_(other.memory_),
      table_(std::exchange(other.table_, nullptr)) {}

ChromaRotator& ChromaRotator::operator=(ChromaRotator&& other) noexcept {
  if (this != &other) {
    // Must precede the copy of memory_: the old table goes back through the memory functions it
    // was made with.
    ReleaseRotationCache();
    setting_ = other.setting_;
    turn_ = other.turn_;
    level_ = other.level_;
    kernels_ = other.kernels_;
    memory_ = other.memory_;
    table_ = std::exchange(other.table_, nullptr);
  }
  return *this;
}

void ChromaRotator::SetSetting(const CorrectionSetting& setting) {
  // The turn costs a few correctly rounded sines and cosines: made only when
  // the angle changes.
  if (setting.angle != setting_.angle || setting.tag != setting_.tag) turn_ = DirectTurnFor(setting.angle);
  setting_ = setting;
}

void ChromaRotator::EnsureRotationCache() {
  if (table_ == nullptr) table_ = MakeRotationCache(memory_);
}

void ChromaRotator::ReleaseRotationCache() {
  FreeRotationCache(table_, memory_);
  table_ = nullptr;
}

void ChromaRotator::RotateFrameChroma(const YcFrameView& view) {
  RotateFrameRows(view, setting_, turn_, table_, kernels_);
}

void ChromaRotator::RotateClaimedRows(const YcFrameView& view, RowClaims& claims, int32_t rows_per_claim) const {
  // An empty band, first not below end, means no rows are left.
  for (RowClaims::Band band = claims.Claim(rows_per_claim); band.first < band.end;
       band = claims.Claim(rows_per_claim)) {
    RotateFrameRows(RowsOf(view, band.first, band.end), setting_, turn_, table_, kernels_);
  }
}
