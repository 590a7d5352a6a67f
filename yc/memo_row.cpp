#include "yc/memo_row.h"

#include <algorithm>
#include <cstring>

#include "core/prefetch.h"

namespace {

// Misses are gathered and computed together, so the direct step runs at its
// vector width. The outcome is the same as one pixel at a time: a pair missed
// twice in a batch is computed twice with the same result (or copied from the
// earlier one), and its slot ends with that result and the tag. A batch is
// small, so that it is computed while the slots of the pixels after it are on
// their way (below).
constexpr int32_t kBatch = 32;
// How many pixels ahead slots are asked for where misses come thick: a slot
// read lands anywhere in 96 MiB and waits on memory; asked for this far ahead,
// many are on their way at once instead of one after another.
constexpr int32_t kSlotReadAhead = 64;

uint32_t PairBits(const PIXEL_YC& pixel) {
  uint32_t bits;
  std::memcpy(&bits, &pixel.cb, sizeof bits);
  return bits;
}

template <SlotSharing kSharing>
class MissBatch {
 public:
  MissBatch(PIXEL_YC* row, int16_t tag, const DirectStep& step) : row_(row), tag_(tag), step_(step) {}

  bool Full() const { return misses_ == kBatch || copies_ == kBatch; }
  bool Empty() const { return misses_ == 0 && copies_ == 0; }

  // Pixel j with this pair repeats the latest miss: it takes its output.
  bool RepeatsLatest(uint32_t pair) const { return misses_ > 0 && pair == latest_pair_; }
  void AddCopy(int32_t j) {
    copy_column_[copies_] = j;
    copy_source_[copies_] = column_[misses_ - 1];
    ++copies_;
  }
  // slot is null for a pair outside the memo.
  void AddMiss(int32_t j, uint32_t pair, CacheEntry* slot) {
    column_[misses_] = j;
    slot_[misses_] = slot;
    pairs_[misses_] = row_[j];
    latest_pair_ = pair;
    ++misses_;
  }

  void Flush() {
    step_(pairs_, misses_);
    for (int32_t k = 0; k < misses_; ++k) {
      PIXEL_YC& pixel = row_[column_[k]];
      pixel.cb = pairs_[k].cb;
      pixel.cr = pairs_[k].cr;
      if (CacheEntry* slot = slot_[k]) FillSlot<kSharing>(*slot, pixel.cb, pixel.cr, tag_);
    }
    for (int32_t k = 0; k < copies_; ++k) {
      row_[copy_column_[k]].cb = row_[copy_source_[k]].cb;
      row_[copy_column_[k]].cr = row_[copy_source_[k]].cr;
    }
    misses_ = 0;
    copies_ = 0;
  }

 private:
  PIXEL_YC* row_;
  int16_t tag_;
  const DirectStep& step_;
  int32_t misses_ = 0;
  int32_t copies_ = 0;
  uint32_t latest_pair_ = 0;
  int32_t column_[kBatch];
  CacheEntry* slot_[kBatch];
  PIXEL_YC pairs_[kBatch];
  int32_t copy_column_[kBatch];
  int32_t copy_source_[kBatch];
};

// Asks for the pixel's slot, so that its read is on its way before the loop
// comes to it. A hint only: a pair outside the memo asks for some slot inside
// it.
void AskForSlot(const PIXEL_YC& pixel, const CacheEntry* slots) {
  const uint32_t cb_index = static_cast<uint32_t>(pixel.cb + kCacheBias) & (kCacheSide - 1);
  const uint32_t cr_index = static_cast<uint32_t>(pixel.cr + kCacheBias) & (kCacheSide - 1);
  PrefetchForRead(&slots[CacheSlotIndex(cb_index, cr_index)]);
}

// How many pixels from the first have a component outside the memo's range.
int32_t OutsideRun(const PIXEL_YC* pixels, int32_t count) {
  int32_t n = 0;
  while (n < count && (static_cast<uint32_t>(pixels[n].cb + kCacheBias) |
                       static_cast<uint32_t>(pixels[n].cr + kCacheBias)) >= static_cast<uint32_t>(kCacheSide)) {
    ++n;
  }
  return n;
}
// Shorter runs join the batch of misses.
constexpr int32_t kLeastOutsideRun = 4;

}  // namespace

template <SlotSharing kSharing>
void RotateRowThroughMemo(PIXEL_YC* row, int32_t w, RotationCache& memo, int16_t tag, const DirectStep& step,
                          MemoHitsFn run_of_hits, MemoCounts& counts) {
  CacheEntry* const slots = memo.slots;
  MissBatch<kSharing> batch(row, tag, step);
  // Where misses come thick (noise, a new setting on a busy frame) each waits
  // on a slot read anywhere in 96 MiB: the slots kSlotReadAhead pixels on are
  // asked for at every pixel taken one at a time. Runs of hits ask for
  // nothing: on ordinary footage their slots are in the CPU's cache, where
  // asking costs more than it saves (so does asking for the first slots of
  // each row).
  int32_t j = 0;
  // While most pixels miss, a run of hits would stop at once: it is not tried
  // until a group taken one at a time has mostly hit.
  bool misses_thick = false;
  // Counted in locals, added to `counts` once.
  int64_t run_hits = 0, hits_one_by_one = 0, misses = 0, outside = 0;
  while (j < w) {
    // The common case once the memo is warm: runs of hits, a group at a time.
    if (!misses_thick) {
      const int32_t run = run_of_hits(row + j, w - j, slots, tag);
      run_hits += run;
      j += run;
    }
    // The pixel that stopped the run and the next few go one at a time: a miss
    // there fills its slot, and a pair outside the memo is stepped past.
    const int32_t careful_end = std::min(w, j + kHitGroup);
    int32_t hits = 0;
    for (; j < careful_end; ++j) {
      if (j + kSlotReadAhead < w) AskForSlot(row[j + kSlotReadAhead], slots);
      PIXEL_YC& pixel = row[j];
      const uint32_t cb_index = static_cast<uint32_t>(pixel.cb + kCacheBias);
      const uint32_t cr_index = static_cast<uint32_t>(pixel.cr + kCacheBias);
      CacheEntry* slot = nullptr;
      if ((cb_index | cr_index) < static_cast<uint32_t>(kCacheSide)) {
        slot = &slots[CacheSlotIndex(cb_index, cr_index)];
        if (LoadSlotTag<kSharing>(*slot) == tag) {
          CopySlotPair<kSharing>(*slot, pixel);
          ++hits;
          continue;
        }
      } else {
        // Pixels outside the memo come in runs (saturated colours, a test
        // pattern's bars): a run takes the direct step in place, at its
        // vector width, with no slot to look at.
        const int32_t run = OutsideRun(row + j, w - j);
        if (run >= kLeastOutsideRun) {
          step(row + j, run);
          outside += run;
          j += run - 1;
          continue;
        }
        ++outside;
      }
      const uint32_t pair = PairBits(pixel);
      if (batch.RepeatsLatest(pair)) {
        batch.AddCopy(j);
        if (slot != nullptr) ++hits;
      } else {
        batch.AddMiss(j, pair, slot);
        if (slot != nullptr) ++misses;
      }
      if (batch.Full()) batch.Flush();
    }
    hits_one_by_one += hits;
    misses_thick = 2 * hits < kHitGroup;
  }
  if (!batch.Empty()) batch.Flush();
  counts.hits += run_hits + hits_one_by_one;
  counts.misses += misses;
  counts.outside += outside;
}

template void RotateRowThroughMemo<SlotSharing::kShared>(PIXEL_YC*, int32_t, RotationCache&, int16_t, const DirectStep&,
                                                         MemoHitsFn, MemoCounts&);
template void RotateRowThroughMemo<SlotSharing::kOwned>(PIXEL_YC*, int32_t, RotationCache&, int16_t, const DirectStep&,
                                                        MemoHitsFn, MemoCounts&);
