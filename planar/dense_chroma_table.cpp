#include "planar/dense_chroma_table.h"

#include <algorithm>

#include "core/pixel_yc.h"

namespace {

// The direct step runs over this many pairs at a time, in a buffer on the
// worker's stack: a worker takes no memory of its own.
constexpr uint32_t kRun = 256;

}  // namespace

DenseChromaTable::DenseChromaTable(int bits, const TableMemory& memory)
    : bits_(bits), block_(memory, (std::size_t{1} << (2 * bits)) * (bits == 8 ? sizeof(uint16_t) : sizeof(uint32_t))) {}

void DenseChromaTable::Fill(const ChromaMapping& mapping, const DirectStep& direct_step, SliceRunner& threads) {
  if (!block_) return;
  const int bits = bits_;
  const uint32_t side = 1u << bits;
  uint16_t* const narrow = block_.as<uint16_t>();
  uint32_t* const wide = block_.as<uint32_t>();
  // Rows of one input cb each, shared out over the threads.
  threads.Run(threads.threads(), [&](int slice, int slices) {
    PIXEL_YC run[kRun];
    for (uint32_t cb = side * slice / slices; cb < side * (slice + 1) / slices; ++cb) {
      const int16_t yc_cb = mapping.ToYc(static_cast<uint16_t>(cb));
      for (uint32_t cr0 = 0; cr0 < side; cr0 += kRun) {
        const uint32_t n = std::min(kRun, side - cr0);
        for (uint32_t k = 0; k < n; ++k) run[k] = PIXEL_YC{0, yc_cb, mapping.ToYc(static_cast<uint16_t>(cr0 + k))};
        direct_step(run, static_cast<int32_t>(n));
        const uint32_t at = Index(cb, cr0, bits);
        for (uint32_t k = 0; k < n; ++k) {
          const uint16_t out_cb = mapping.FromYc(run[k].cb), out_cr = mapping.FromYc(run[k].cr);
          if (bits == 8) {
            narrow[at + k] = PackNarrowPair(out_cb, out_cr);
          } else {
            wide[at + k] = PackWidePair(out_cb, out_cr);
          }
        }
      }
    }
  });
  filled_ = true;
}
