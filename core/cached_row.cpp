#include "cached_row.h"

#include <cstring>

namespace {

// Misses are gathered and computed together, so the direct step runs at its
// vector width. The outcome is the same as one pixel at a time: a pair missed
// twice in a batch is computed twice with the same result, and its slot ends
// with that result and the tag.
constexpr int32_t kBatch = 128;

class MissBatch {
 public:
  MissBatch(PIXEL_YC* row, int16_t tag, float angle, RotatePixelsFn direct)
      : row_(row), tag_(tag), angle_(angle), direct_(direct) {}

  bool Full() const { return misses_ == kBatch || repeats_ == kBatch; }
  bool Empty() const { return misses_ == 0 && repeats_ == 0; }

  // slot is null for a pair outside the table.
  void AddMiss(int32_t j, CacheEntry* slot) {
    column_[misses_] = j;
    slot_[misses_] = slot;
    pairs_[misses_] = row_[j];
    ++misses_;
  }
  // Pixel j repeats pixel j - 1, whose output is not known yet.
  void AddRepeat(int32_t j) { repeat_column_[repeats_++] = j; }

  void Flush() {
    direct_(pairs_, misses_, angle_);
    for (int32_t k = 0; k < misses_; ++k) {
      PIXEL_YC& pixel = row_[column_[k]];
      pixel.cb = pairs_[k].cb;
      pixel.cr = pairs_[k].cr;
      if (CacheEntry* slot = slot_[k]) {
        slot->cb = pixel.cb;
        slot->cr = pixel.cr;
        slot->tag = tag_;
      }
    }
    // In increasing order, so a repeat of a repeat finds its source done.
    for (int32_t k = 0; k < repeats_; ++k) {
      const int32_t j = repeat_column_[k];
      row_[j].cb = row_[j - 1].cb;
      row_[j].cr = row_[j - 1].cr;
    }
    misses_ = 0;
    repeats_ = 0;
  }

 private:
  PIXEL_YC* row_;
  int16_t tag_;
  float angle_;
  RotatePixelsFn direct_;
  int32_t misses_ = 0;
  int32_t repeats_ = 0;
  int32_t column_[kBatch];
  CacheEntry* slot_[kBatch];
  PIXEL_YC pairs_[kBatch];
  int32_t repeat_column_[kBatch];
};

uint32_t PairBits(const PIXEL_YC& pixel) {
  uint32_t bits;
  std::memcpy(&bits, &pixel.cb, sizeof bits);
  return bits;
}

}  // namespace

void RotateRowCached(PIXEL_YC* row, int32_t w, RotationCache& cache, int16_t tag, float angle,
                     RotatePixelsFn direct) {
  MissBatch batch(row, tag, angle, direct);
  // Neighbouring pixels often share a pair: a repeat takes the output of the
  // one before without touching the table, which is what its hit would give.
  uint32_t last_in = 0;
  uint32_t last_out = 0;
  bool have_last = false;
  bool last_pending = false;
  for (int32_t j = 0; j < w; ++j) {
    if (batch.Full()) {
      batch.Flush();
      if (last_pending) last_out = PairBits(row[j - 1]);
      last_pending = false;
    }
    PIXEL_YC& pixel = row[j];
    const uint32_t in = PairBits(pixel);
    if (have_last && in == last_in) {
      if (last_pending) {
        batch.AddRepeat(j);
      } else {
        std::memcpy(&pixel.cb, &last_out, sizeof last_out);
      }
      continue;
    }
    last_in = in;
    have_last = true;
    const uint32_t cb_index = static_cast<uint32_t>(pixel.cb + kCacheBias);
    const uint32_t cr_index = static_cast<uint32_t>(pixel.cr + kCacheBias);
    if (cb_index >= kCacheSide || cr_index >= kCacheSide) {
      batch.AddMiss(j, nullptr);
      last_pending = true;
      continue;
    }
    const CacheEntry* slot = &cache.slots[cb_index * kCacheSide + cr_index];
    if (slot->tag == tag) {
      pixel.cb = slot->cb;
      pixel.cr = slot->cr;
      last_out = PairBits(pixel);
      last_pending = false;
    } else {
      batch.AddMiss(j, &cache.slots[cb_index * kCacheSide + cr_index]);
      last_pending = true;
    }
  }
  if (!batch.Empty()) batch.Flush();
}
