#pragma once

#include <cstddef>
#include <cstdint>

#include "core/cpu_level.h"
#include "core/direct_step.h"
#include "core/pixel_yc.h"
#include "core/platform/table_block.h"
#include "core/platform/table_memory.h"

// The host's rotated pair of every input pair with both components in
// -2048..2048 (4097 x 4097 entries, 64 MiB), under one angle: what the host's
// own pixels go through in HostPixelCorrection, and the 11- to 16-bit planar
// streams too, since the samples of any depth map onto these host values. It
// starts empty and is filled by the threads as they meet pairs, without a
// lock: each entry is one word, written whole, and whichever thread computes a
// pair has the same word for it, so a reader sees the pair's result or an
// empty entry, never a mixture. Pairs outside the range take the direct step
// each time.
//
// It keeps no direct step of its own: the correction that holds it lends its
// step to each call, the same step for the memo's whole life.
class HostPairMemo {
 public:
  static constexpr int32_t kBias = 2048;
  static constexpr uint32_t kSide = 4097;

  // Empty (see present()) when the memory cannot be had. The memory must come
  // zero-filled; only the pages that entries are written to are ever touched.
  explicit HostPairMemo(const TableMemory& memory);

  bool present() const { return static_cast<bool>(block_); }

  // Rotates the pairs (cb, cr) of n pixels in place, y untouched; several
  // threads may call this at once on different pixels. Returns how many
  // entries it filled: an entry filled by several threads at once counts
  // once, for one of them. Pairs not met before take direct_step.
  std::size_t RotatePairs(PIXEL_YC* pixels, std::size_t n, const DirectStep& direct_step);

  // Past this many filled entries (256 KiB of them) the memo no longer lives
  // in the CPU core's own cache, and a lookup waits longer than the direct step
  // (a turn of the pair, about 2 ns) takes: a 16-bit photograph ran 1.24 s
  // for 30 frames with room for 2^20 entries, 0.81 s with 2^16, 0.94 s
  // without a memo; one of 1,571 pairs keeps its memo.
  static constexpr std::size_t kMostEntriesWorthKeeping = std::size_t{1} << 16;
  // A frame of at least this many pairs, most of them new ones, is noise: the
  // memo would soon be full.
  static constexpr std::size_t kPairsOfABusyFrame = 65536;

  // Whether the memo is still worth keeping after a frame of `pairs` pairs
  // filled `more` entries, `filled` in all: if not, its holder gives it back
  // and the direct step takes every pair from then on.
  static bool WorthKeeping(std::size_t filled, std::size_t more, std::size_t pairs) {
    return filled <= kMostEntriesWorthKeeping && !(pairs >= kPairsOfABusyFrame && more > pairs / 2);
  }

 private:
  TableBlock block_;
};

// Whether the host pairs' memo saves time over the direct step at a CPU level,
// as measured on the command's clips (docs/performance.md, "The memo's
// policy"): only at the reference level, whose direct step is slow; from SSE2
// up the direct step is as fast as its lookups and misses.
inline bool HostPairMemoPays(CpuLevel level) { return level == CpuLevel::kReference; }
