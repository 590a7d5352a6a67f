// The dense table against the per-pixel path, for every sample pair.
#include "planar/dense_chroma_table.h"

#include <gtest/gtest.h>

#include "planar/chroma_mapping.h"
#include "core/chroma_rotation.h"
#include "core/platform/table_memory.h"
#include "threads/slice_runner.h"
#include "tests/common/test_slices.h"

namespace {

struct TableCase {
  int bits;
  int32_t coarse, fine;
};

// GoogleTest finds this by argument-dependent lookup, so it stays in TableCase's namespace;
// without it a failing case is shown as raw bytes.
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.bits << " bits, " << c.coarse << "/" << c.fine; }

class DenseTableTest : public testing::TestWithParam<TableCase> {};

// The wanted entries are worked out once with RotateChroma, then a table is filled at each CPU
// level and compared with them entry by entry.
TEST_P(DenseTableTest, EveryPairEqualsThePerPixelPathWithEveryKernel) {
  const TableCase& c = GetParam();
  const ChromaMapping mapping(c.bits);
  const CorrectionSetting setting = CorrectionSettingFromTracks(c.coarse, c.fine);
  const uint32_t side = 1u << c.bits;
  std::vector<uint32_t> want(std::size_t{side} * side);
  for (uint32_t cb = 0; cb < side; ++cb) {
    for (uint32_t cr = 0; cr < side; ++cr) {
      const ChromaPair r =
          RotateChroma(mapping.ToYc(static_cast<uint16_t>(cb)), mapping.ToYc(static_cast<uint16_t>(cr)), setting.angle);
      // Stored where DenseChromaTable::Index puts the pair, so that one k names the same pair in
      // want and in the table.
      want[DenseChromaTable::Index(cb, cr, c.bits)] = PackWidePair(mapping.FromYc(r.cb), mapping.FromYc(r.cr));
    }
  }
  ThreadedSlices threads(3);  // rows shared out unevenly
  for (CpuLevel level : CpuLevels()) {
    DenseChromaTable table(c.bits, PlatformTableMemory());
    // The entries are read below, so a table that got no memory has to end the test here.
    ASSERT_TRUE(table.present());
    table.Fill(mapping, DirectStep(setting.angle, level), threads);
    std::size_t wrong = 0, first = 0;
    for (std::size_t k = 0; k < want.size(); ++k) {
      // want holds wide pairs at every depth; at 8 bits the table's entries are narrow, so the
      // wanted pair is repacked before comparing.
      const bool ok = c.bits == 8
                          ? table.narrow_entries()[k] == PackNarrowPair(WidePairCb(want[k]), WidePairCr(want[k]))
                          : table.wide_entries()[k] == want[k];
      if (!ok && wrong++ == 0) first = k;
    }
    // Takes the index apart again: at 8 bits, 33023 is cb 128 and cr 255.
    EXPECT_EQ(wrong, 0u) << CpuLevelName(level) << ": first at cb " << (first >> c.bits) << ", cr "
                         << (first & (side - 1));
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, DenseTableTest,
                         testing::Values(TableCase{8, 12, 5}, TableCase{8, 90, 0}, TableCase{8, -180, -200},
                                         TableCase{8, 0, 1}, TableCase{10, 12, 5}, TableCase{10, -45, 7},
                                         TableCase{10, 180, 200}, TableCase{9, 33, 3}));

}  // namespace
