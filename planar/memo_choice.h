#pragma once

#include "core/cpu_level.h"
#include "planar/dense_chroma_table.h"
#include "yc/host_pair_memo.h"

// Whether a planar correction's table or memo saves time over the direct step
// at a CPU level, as measured on the command's clips (docs/performance.md,
// "The memo's policy"): the dense tables of 8 to 10 bits always (one lookup a
// pair, in the core's caches: 0.5-0.7 of the direct step's time on one
// thread, the same on four); the host pairs' memo of 11 to 16 bits only where
// it pays (HostPairMemoPays, host_pair_memo.h: at the reference level).
inline bool PlanarMemoPays(int bits, CpuLevel level) {
  return bits <= DenseChromaTable::kMaxBits || HostPairMemoPays(level);
}
