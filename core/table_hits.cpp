#include "table_hits.h"

#if defined(QUENLOR_X86)
#include "x86/table_hits_sse2.h"
#endif

RotateRunOfHitsFn TableHitsFor(CpuLevel level) {
#if defined(QUENLOR_X86)
  // AVX2 has nothing to add here: a run of hits waits on its reads.
  if (level != CpuLevel::kReference) return RotateRunOfHitsSse2;
#endif
  (void)level;
  return RotateRunOfHitsPlain;
}
