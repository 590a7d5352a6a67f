#include "yc/memo_hits.h"

#if defined(QUENLOR_X86)
#include "yc/x86/memo_hits_x86.h"
#endif

template <SlotSharing kSharing>
int32_t MemoHitsPlain(PIXEL_YC* pixels, int32_t count, const CacheEntry* slots, int16_t tag) {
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

template int32_t MemoHitsPlain<SlotSharing::kOwned>(PIXEL_YC*, int32_t, const CacheEntry*, int16_t);
template int32_t MemoHitsPlain<SlotSharing::kShared>(PIXEL_YC*, int32_t, const CacheEntry*, int16_t);

MemoHits MemoHitsFor(CpuLevel level) {
#if defined(QUENLOR_X86)
  // AVX2 and above keep the SSE2 form: a group read by two gathers measured
  // slower on photographs (their slots are in the cache) and on every pair
  // distinct, and gained 10 % only on grain (docs/performance.md).
  if (AtLeast(level, CpuLevel::kSse2)) {
    return MemoHits{MemoHitsSse2<SlotSharing::kOwned>, MemoHitsSse2<SlotSharing::kShared>};
  }
#endif
  // ARM64 keeps the plain form at the NEON level too: a NEON form would need
  // an ARM64 machine to show that it is faster (under qemu speed says nothing).
  return MemoHits{MemoHitsPlain<SlotSharing::kOwned>, MemoHitsPlain<SlotSharing::kShared>};
}
