#pragma once

#include "correction_setting.h"
#include "cpu_level.h"
#include "platform/table_memory.h"
#include "rotation_cache.h"
#include "rotation_kernels.h"
#include "row_claims.h"
#include "yc_frame.h"

// One instance of the correction: its setting, its own memo table and the CPU
// level of the kernels it runs. Each host binding holds one per
// instance of the filter; different rotators share nothing and may be used on
// different threads at once. One rotator is used by one thread at a time,
// but for RotateClaimedRows, which several threads may run at once on one
// frame.
class ChromaRotator {
 public:
  explicit ChromaRotator(CpuLevel level = FastestCpuLevel(), TableMemory memory = PlatformTableMemory());
  ~ChromaRotator();
  ChromaRotator(const ChromaRotator&) = delete;
  ChromaRotator& operator=(const ChromaRotator&) = delete;
  ChromaRotator(ChromaRotator&& other) noexcept;
  ChromaRotator& operator=(ChromaRotator&& other) noexcept;

  // The table is kept: its slots of other tags simply miss.
  void SetSetting(const CorrectionSetting& setting);
  const CorrectionSetting& setting() const { return setting_; }
  CpuLevel cpu_level() const { return level_; }
  const RotationKernels& kernels() const { return kernels_; }

  // Makes the table if it is absent; it stays absent when no memory can be had
  // and is asked for again on the next call.
  void EnsureRotationCache();
  // Gives the table back; afterwards it is absent.
  void ReleaseRotationCache();
  // The table, or null while it is absent.
  const RotationCache* rotation_cache() const { return table_; }

  // Rotates the frame in place, through the table while it is present; the
  // output is the same either way.
  void RotateFrameChroma(const YcFrameView& view);

  // Rotates the rows it claims, rows_per_claim at a time, until none are
  // left; the threads that share `claims` rotate the frame together, through
  // the one table, with the same output as RotateFrameChroma. Calls nothing
  // outside the core: a host's worker threads may run it. Nothing else of the
  // rotator may change meanwhile.
  void RotateClaimedRows(const YcFrameView& view, RowClaims& claims, int32_t rows_per_claim) const;

 private:
  CorrectionSetting setting_{0, 0.0f};
  DirectTurn turn_ = DirectTurnFor(0.0f);
  CpuLevel level_;
  RotationKernels kernels_;
  TableMemory memory_;
  RotationCache* table_ = nullptr;
};
