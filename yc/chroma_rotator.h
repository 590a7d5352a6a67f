#pragma once

#include <atomic>
#include <cstdint>

#include "core/correction_setting.h"
#include "core/cpu_level.h"
#include "core/direct_step.h"
#include "yc/memo_policy.h"
#include "core/platform/table_block.h"
#include "core/platform/table_memory.h"
#include "yc/rotation_cache.h"
#include "yc/row_claims.h"
#include "yc/memo_hits.h"
#include "yc/yc_frame.h"

// One instance of the correction: its setting, its own memo and the CPU level
// of the kernels it runs. Each host binding holds one per instance of the
// filter and states the level it runs; different rotators share nothing and
// may be used on different threads at once. One rotator is used by one thread
// at a time, but for RotateClaimedRows, which several threads may run at once
// on one frame.
class ChromaRotator {
 public:
  explicit ChromaRotator(CpuLevel level, TableMemory memory = PlatformTableMemory());

  // The memo is kept: its slots of other tags simply miss.
  void SetSetting(const CorrectionSetting& setting);
  CorrectionSetting setting() const { return CorrectionSetting{tag_, direct_step_.angle()}; }

  // Makes the memo if it is absent; it stays absent when no memory can be had
  // and is asked for again on the next call.
  void EnsureRotationCache();
  // Gives the memo back; afterwards it is absent.
  void ReleaseRotationCache();
  // The memo, or null while it is absent.
  const RotationCache* rotation_cache() const { return memo_.as<RotationCache>(); }

  // How frames use the memo while it is present (memo_policy.h): as measured
  // unless told otherwise. The pixels are the same every way.
  void SetMemoUse(MemoUse use) { memo_use_ = use; }
  MemoUse memo_use() const { return memo_use_; }

  // Rotates the frame in place, through the memo while it is present; the
  // output is the same either way.
  void RotateFrameChroma(const YcFrameView& view);

  // Rotates the rows it claims, rows_per_claim at a time, until none are
  // left; the threads that share `claims` rotate the frame together, through
  // the one memo, with the same output as RotateFrameChroma. Calls nothing
  // outside the layer: a host's worker threads may run it. Nothing else of the
  // rotator may change meanwhile.
  void RotateClaimedRows(const YcFrameView& view, RowClaims& claims, int32_t rows_per_claim) const;

 private:
  CpuLevel level_;
  // The setting is the tag and the step's angle, each held once.
  int16_t tag_ = 0;
  DirectStep direct_step_;
  MemoHits memo_hits_;
  TableMemory memory_;
  TableBlock memo_;
  MemoUse memo_use_ = MemoUse::kMeasured;
  MemoCosts memo_costs_;
  // Whether the last frame's memo paid. The threads of one frame each leave
  // their verdict; it only chooses a path, never a pixel.
  mutable std::atomic<bool> memo_paid_{true};

  MemoPlan Plan() const;
  void Judge(bool memo_paid) const;
};
