#include "memo_hits.h"

#if defined(QUENLOR_X86)
#include "x86/memo_hits_sse2.h"
#endif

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
