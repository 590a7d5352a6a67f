/*
 * Fills the table one input cb row at a time, running the direct step on each mapped row and
 * packing both results into one entry.
 */
#include "dense_chroma_table.h"

#include "slice_workers.h"

DenseChromaTable::DenseChromaTable(const ChromaMapping& mapping, int bits, const CorrectionSetting& setting,
                                   RotatePixelsFn direct_step, SliceWorkers& workers)
    : entries_(std::size_t{1} << (2 * bits)) {
  const uint32_t side = 1u << bits;
  // Rows of one input cb each, shared out over the threads.
  workers.Run(workers.threads(), [&](int slice, int slices) {
    std::vector<PIXEL_YC> row(side);
    // Each slice ends where the next begins: 256 rows over 3 slices split at 85 and 170. Slices
    // write separate rows, so they need no lock.
    for (uint32_t cb = side * slice / slices; cb < side * (slice + 1) / slices; ++cb) {
      for (uint32_t cr = 0; cr < side; ++cr) {
        row[cr] = PIXEL_YC{0, mapping.ToYc(static_cast<uint16_t>(cb)), mapping.ToYc(static_cast<uint16_t>(cr))};
      }
      direct_step(row.data(), static_cast<int32_t>(side), setting.angle);
      uint32_t* out = entries_.data() + Index(cb, 0, bits);
      for (uint32_t cr = 0; cr < side; ++cr) {
        out[cr] = uint32_t{mapping.FromYc(row[cr].cb)} | uint32_t{mapping.FromYc(row[cr].cr)} << 16;
      }
    }
  });
  if (bits == 8) {
    narrow_.resize(entries_.size());
    for (std::size_t k = 0; k < entries_.size(); ++k) {
      // Moves cr down beside cb: 0x00F00010 becomes 0xF010.
      narrow_[k] = static_cast<uint16_t>((entries_[k] & 0xFF) | (entries_[k] >> 16) << 8);
    }
  }
}
