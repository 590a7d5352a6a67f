#pragma once

#include <cstdint>
#include <cstring>

#include "cpu_level.h"
#include "pixel_yc.h"
#include "rotation_cache.h"

// Pixels through the memo a group of kHitGroup at a time, while every pair of
// a group lies in the memo and hits. Returns how many pixels from the start
// were hits taken from the memo; the pixel after them is a miss, or starts a
// group with a pair outside the memo, or fewer than kHitGroup pixels are left.
// The caller takes those one at a time.
//
// This is the plain form, one pixel after another; x86/memo_hits_sse2.h does
// the same with a group's index arithmetic in registers, and the tests hold the
// two equal. MemoHitsFor gives the form of a CPU level.
inline constexpr int32_t kHitGroup = 8;

template <SlotSharing kSharing>
inline int32_t MemoHitsPlain(PIXEL_YC* pixels, int32_t count, const CacheEntry* slots, int16_t tag) {
  int32_t done = 0;
  for (; done + kHitGroup <= count; done += kHitGroup) {
    uint32_t index[kHitGroup];
    bool inside = true;
    for (int32_t k = 0; k < kHitGroup; ++k) {
      const auto cb_index = static_cast<uint32_t>(pixels[done + k].cb + kCacheBias);
      const auto cr_index = static_cast<uint32_t>(pixels[done + k].cr + kCacheBias);
      inside = inside && (cb_index | cr_index) < static_cast<uint32_t>(kCacheSide);
      index[k] = CacheSlotIndex(cb_index, cr_index);
    }
    if (!inside) break;
    for (int32_t k = 0; k < kHitGroup; ++k) {
      const CacheEntry& slot = slots[index[k]];
      if (LoadSlotTag<kSharing>(slot) != tag) return done + k;
      CopySlotPair<kSharing>(slot, pixels[done + k]);
    }
  }
  return done;
}

using MemoHitsFn = int32_t (*)(PIXEL_YC* pixels, int32_t count, const CacheEntry* slots, int16_t tag);

// The forms of a level this CPU runs, for a walk that owns the slots and for
// one that shares them: the plain form at kReference, the SSE2 form
// (x86/memo_hits_sse2.h) above it on x86; the plain form at every level on
// ARM64.
struct MemoHits {
  MemoHitsFn owned;
  MemoHitsFn shared;
};
MemoHits MemoHitsFor(CpuLevel level);
