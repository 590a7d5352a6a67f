#pragma once

#include <cstdint>

#include "planar/chroma_mapping.h"
#include "core/correction_setting.h"
#include "core/direct_step.h"
#include "planar/packed_pairs.h"
#include "core/platform/table_block.h"
#include "threads/slice_runner.h"

// What the correction makes of every (cb, cr) sample pair of an 8- to 10-bit
// stream (65,536 pairs at 8 bits, 1,048,576 at 10), filled once by the direct
// step over the mapped pairs, shared out over the threads: then a pair costs
// one lookup that gives both output samples. Read-only once filled, so any
// number of threads may read it. Its memory is taken when it is made, its
// entries computed when the threads are there.
class DenseChromaTable {
 public:
  static constexpr int kMaxBits = 10;

  // Empty (see present()) when the memory cannot be had.
  DenseChromaTable(int bits, const TableMemory& memory);
  // Computes every entry; the work takes no memory.
  void Fill(const ChromaMapping& mapping, const DirectStep& direct_step, SliceRunner& threads);

  bool present() const { return static_cast<bool>(block_); }
  bool filled() const { return filled_; }
  static uint32_t Index(uint32_t cb, uint32_t cr, int bits) { return cb << bits | cr; }
  // 9 and 10 bits: PackWidePair entries.
  const uint32_t* wide_entries() const { return block_.as<uint32_t>(); }
  // 8 bits: PackNarrowPair entries, half the room, so that the table stays in
  // the CPU core's own cache.
  const uint16_t* narrow_entries() const { return block_.as<uint16_t>(); }

 private:
  int bits_;
  TableBlock block_;
  bool filled_ = false;
};
