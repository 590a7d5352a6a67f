#include "yc/host_pair_memo.h"

#include <algorithm>
#include <atomic>

#include "core/prefetch.h"

namespace {

// An entry: the host's rotated pair in one word, cb in the low 16 bits and cr
// in the high 16, so that a pair costs one read and a memo filled by several
// threads at once never shows half an entry. Zero is an entry never filled:
// zeroed memory is an empty memo. It stands for (-32768, -32768), which no
// rotation of a pair in the memo's range (|cb|, |cr| <= 2048, so at most 2897
// after) can give.
constexpr uint32_t kFlip = 0x80008000u;
constexpr uint32_t kEmpty = 0;
uint32_t PackPair(int16_t cb, int16_t cr) {
  return (uint32_t{static_cast<uint16_t>(cb)} | uint32_t{static_cast<uint16_t>(cr)} << 16) ^ kFlip;
}
int16_t PairCb(uint32_t entry) { return static_cast<int16_t>(static_cast<uint16_t>(entry ^ kFlip)); }
int16_t PairCr(uint32_t entry) { return static_cast<int16_t>(static_cast<uint16_t>((entry ^ kFlip) >> 16)); }

// Pairs are taken this many at a time: the misses among them are gathered in
// buffers on the calling thread's stack and go through the direct step
// together, at its vector width.
constexpr std::size_t kRun = 256;
constexpr uint32_t kOutside = UINT32_MAX;
constexpr uint32_t kAhead = 16;

void Prefetch(const uint32_t* entries, uint32_t index) {
  if (index != kOutside) PrefetchForRead(entries + index);
}

}  // namespace

HostPairMemo::HostPairMemo(const TableMemory& memory) : block_(memory, std::size_t{kSide} * kSide * sizeof(uint32_t)) {}

std::size_t HostPairMemo::RotatePairs(PIXEL_YC* pixels, std::size_t n, const DirectStep& direct_step) {
  std::size_t filled = 0;
  uint32_t* const entries = block_.as<uint32_t>();
  PIXEL_YC misses[kRun];
  uint32_t missed_at[kRun];
  uint32_t missed_entry[kRun];
  uint32_t index[kRun];
  for (std::size_t start = 0; start < n; start += kRun) {
    PIXEL_YC* const run = pixels + start;
    const uint32_t count = static_cast<uint32_t>(std::min(kRun, n - start));
    for (uint32_t k = 0; k < count; ++k) {
      const auto cb_index = static_cast<uint32_t>(run[k].cb + kBias);
      const auto cr_index = static_cast<uint32_t>(run[k].cr + kBias);
      index[k] = cb_index < kSide && cr_index < kSide ? cb_index * kSide + cr_index : kOutside;
    }
    // Pairs of noise land all over the memo: asking for the entries a few
    // pairs ahead lets the memory fetch several at once.
    for (uint32_t k = 0; k < std::min(count, kAhead); ++k) Prefetch(entries, index[k]);
    uint32_t missed = 0;
    for (uint32_t k = 0; k < count; ++k) {
      if (k + kAhead < count) Prefetch(entries, index[k + kAhead]);
      if (index[k] != kOutside) {
        const uint32_t entry = std::atomic_ref<uint32_t>(entries[index[k]]).load(std::memory_order_relaxed);
        if (entry != kEmpty) {
          run[k].cb = PairCb(entry);
          run[k].cr = PairCr(entry);
          continue;
        }
      }
      misses[missed] = run[k];
      missed_at[missed] = k;
      missed_entry[missed] = index[k];
      ++missed;
    }
    if (missed == 0) continue;
    direct_step(misses, static_cast<int32_t>(missed));
    for (uint32_t m = 0; m < missed; ++m) {
      PIXEL_YC& pixel = run[missed_at[m]];
      pixel.cb = misses[m].cb;
      pixel.cr = misses[m].cr;
      // Threads that met the same new pair at once all computed it: only
      // the one whose word fills the entry counts it.
      uint32_t empty = kEmpty;
      if (missed_entry[m] != kOutside &&
          std::atomic_ref<uint32_t>(entries[missed_entry[m]])
              .compare_exchange_strong(empty, PackPair(pixel.cb, pixel.cr), std::memory_order_relaxed)) {
        ++filled;
      }
    }
  }
  return filled;
}
