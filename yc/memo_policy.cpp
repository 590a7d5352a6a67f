#include "yc/memo_policy.h"

#if defined(__i386__) || defined(__x86_64__)
#include <x86intrin.h>
#else
#include <chrono>
#endif

MemoCosts MemoCostsFor(CpuLevel level) {
  // Measured on the plug-in in its test host (docs/performance.md, "The
  // memo's policy"): a hit of a warm photograph, a miss of a photograph at a
  // new setting (its slots near one another; misses far apart, as noise's,
  // cost several times more, which the timed windows find), a pixel outside
  // the memo, the direct step.
  // Asked widest first, as the kernels are: a level without costs of its own
  // takes those of the widest rung below it until it is measured.
  if (AtLeast(level, CpuLevel::kAvx2)) return MemoCosts{750, 4000, 2000, 1800, true};
  if (AtLeast(level, CpuLevel::kSse2)) return MemoCosts{750, 5500, 4000, 3900, true};
  // A miss here is priced as far apart (every pair distinct): the clock does
  // not run, and a photograph's misses cost little beside the step.
  if (level == CpuLevel::kReference) return MemoCosts{800, 56000, 27000, 27000, false};
  // ARM64 runs the plain hits with the NEON step; untimed on a real CPU, so
  // taken as SSE2's.
  return MemoCosts{750, 5500, 4000, 3900, true};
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
