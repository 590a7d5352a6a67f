#include "memo_policy.h"

#if defined(__i386__) || defined(__x86_64__)
#include <x86intrin.h>
#else
#include <chrono>
#endif

MemoCosts MemoCostsFor(CpuLevel level) {
  // Measured on the plug-in in its test host (docs/performance.md, "The
  // memo's policy"); a miss is the price of a slot read from far memory, as
  // noise and every pair distinct pay it.
  switch (level) {
    case CpuLevel::kReference: return MemoCosts{700, 14000, 12000, 12000};
    case CpuLevel::kSse2: return MemoCosts{650, 9000, 2700, 2500};
    case CpuLevel::kAvx2: return MemoCosts{600, 9000, 1300, 1150};
    // ARM64 runs the plain hits with the NEON step; untimed on a real CPU, so
    // taken as SSE2's.
    default: return MemoCosts{650, 9000, 2700, 2500};
  }
}

bool MemoPays(const MemoCounts& counts, const MemoCosts& costs, int32_t limit) {
  const int64_t through_memo = counts.hits * costs.hit + counts.misses * costs.miss + counts.outside * costs.outside;
  return through_memo <= int64_t{limit} * counts.pixels() * costs.direct;
}

uint64_t MemoTicks() {
#if defined(__i386__) || defined(__x86_64__)
  return __rdtsc();
#else
  return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}
