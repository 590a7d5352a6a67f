#pragma once

#include <cstddef>
#include <optional>

#include "core/correction_setting.h"
#include "core/cpu_level.h"
#include "core/direct_step.h"
#include "yc/host_pair_memo.h"
#include "core/pixel_yc.h"
#include "core/platform/table_memory.h"
#include "threads/slice_runner.h"

// The layer's second way through frames of the host's own pixels (int16 y,
// cb, cr), beside ChromaRotator: the host pairs' memo (host_pair_memo.h), or
// the direct step alone, shared out over the threads a host lends
// (SliceRunner); the same bytes as ChromaRotator gives. Two ways, because the
// hosts differ: ChromaRotator's 96 MiB memo is what the filter's definition
// gives the 32-bit plug-in (made and given back by its callbacks, its slots
// tagged by setting and kept across settings), while a command meets every
// frame once, and there this memo, of one setting and given up on busy frames,
// measured faster on grain and noise, the 96 MiB memo only on a still
// photograph at one thread (docs/performance.md, "Raw YC pixels"). The
// command (--raw-yc) uses this one.
//
// The memo's memory is taken when the correction is made, on the calling
// thread; the work on the threads takes no memory.
class HostPixelCorrection {
 public:
  HostPixelCorrection(const CorrectionSetting& setting, CpuLevel level, bool use_memo,
                      const TableMemory& memory = PlatformTableMemory());
  HostPixelCorrection(const HostPixelCorrection&) = delete;
  HostPixelCorrection& operator=(const HostPixelCorrection&) = delete;

  // Rotates the chroma of n pixels in place; luma untouched.
  void CorrectPixels(PIXEL_YC* pixels, std::size_t n, SliceRunner& threads);

  bool has_memo() const { return host_memo_ && host_memo_->present(); }

 private:
  DirectStep direct_step_;
  std::optional<HostPairMemo> host_memo_;
  std::size_t memo_filled_ = 0;
};
