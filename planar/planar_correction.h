#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "chroma_mapping.h"
#include "correction_setting.h"
#include "cpu_level.h"
#include "dense_chroma_table.h"
#include "host_pair_memo.h"
#include "pixel_yc.h"
#include "platform/table_memory.h"
#include "slice_runner.h"

// The correction of planar YUV frames, for any host that holds 8- to 16-bit
// chroma planes: each (cb, cr) sample pair mapped to the host's chroma,
// rotated exactly as RotateChroma does, and mapped back. 8 to 10 bits go
// through a dense table of every sample pair, filled whole on the first frame;
// 11 to 16 bits through the host pairs' memo, filled as pairs are met, while
// it stays small enough to live in the caches (kMostEntriesWorthKeeping).
// Without either (none asked for, or no memory for one) every pair takes the
// direct step; the output is the same bytes every way, on any number of
// threads. The setting lives in the one direct step, which the table's fill
// and the memo's misses use too.
//
// The table's or memo's memory is all taken when the correction is made, on
// the calling thread; the host lends its threads (SliceRunner) to each call,
// and the work on them takes no memory. The host may make its threads after
// the correction, with what memory is left.
class PlanarCorrection {
 public:
  PlanarCorrection(int bits, const CorrectionSetting& setting, CpuLevel level, bool use_memo,
                   const TableMemory& memory = PlatformTableMemory());
  PlanarCorrection(const PlanarCorrection&) = delete;
  PlanarCorrection& operator=(const PlanarCorrection&) = delete;

  // Corrects `samples` cb and as many cr samples in place: bytes at 8 bits,
  // little-endian 16-bit words above. A sample above the depth's maximum is
  // read as the maximum; returns how many there were.
  uint64_t CorrectPlanes(uint8_t* cb, uint8_t* cr, std::size_t samples, SliceRunner& threads);

  int bits() const { return bits_; }
  uint16_t maximum() const { return mapping_.Maximum(); }
  // Whether pairs are looked up (in the dense table or the host pairs' memo)
  // rather than each computed.
  bool has_table_or_memo() const { return dense_ ? dense_->present() : host_memo_ && host_memo_->present(); }

 private:
  struct SliceTally {
    uint64_t above = 0;
    std::size_t filled = 0;
  };
  template <bool kWide>
  SliceTally CorrectRun(uint8_t* cb, uint8_t* cr, std::size_t n);

  int bits_;
  DirectStep direct_step_;
  ChromaMapping mapping_;
  std::optional<DenseChromaTable> dense_;
  std::optional<HostPairMemo> host_memo_;
  std::size_t memo_filled_ = 0;
};

// The same for frames of the host's own pixels (int16 y, cb, cr), such as the
// editor hands its filters: the host pairs' memo, or the direct step alone.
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
