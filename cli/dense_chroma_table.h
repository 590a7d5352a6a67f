#pragma once

#include <cstdint>
#include <vector>

#include "chroma_mapping.h"
#include "correction_setting.h"
#include "direct_step.h"

class SliceWorkers;

// What the correction makes of every (cb, cr) sample pair of an 8- to 10-bit
// stream (65,536 pairs at 8 bits, 1,048,576 at 10), built once per run by the
// direct step over the mapped pairs: then a pair costs one lookup that gives
// both output samples. Read-only once built, so any number of threads may read it.
class DenseChromaTable {
 public:
  static constexpr int kMaxBits = 10;

  DenseChromaTable(const ChromaMapping& mapping, int bits, const CorrectionSetting& setting,
                   RotatePixelsFn direct_step, SliceWorkers& workers);

  // Both output samples of the pair (cb, cr), each at most the maximum:
  // cb in the low 16 bits, cr in the high 16.
  static uint32_t Index(uint32_t cb, uint32_t cr, int bits) { return cb << bits | cr; }
  const uint32_t* entries() const { return entries_.data(); }
  // At 8 bits the same in half the room (cb in the low byte), so that the
  // table stays in the core's own cache.
  const uint16_t* narrow_entries() const { return narrow_.data(); }

 private:
  std::vector<uint32_t> entries_;
  std::vector<uint16_t> narrow_;
};
