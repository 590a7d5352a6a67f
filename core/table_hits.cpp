/*
 * Picks the run-of-hits form for a CPU level; levels without a vector form here get the plain one.
 */
#include "table_hits.h"

#if defined(QUENLOR_X86)
#include "x86/table_hits_avx2.h"
#include "x86/table_hits_sse2.h"
#endif

RotateRunOfHitsFn TableHitsFor(CpuLevel level) {
#if defined(QUENLOR_X86)
  if (level == CpuLevel::kAvx2) return RotateRunOfHitsAvx2;
  if (level == CpuLevel::kSse2) return RotateRunOfHitsSse2;
#endif
  (void)level;
  return RotateRunOfHitsPlain;
}
