/*
 * Checks ChromaMapping at known points: ToYc takes a sample code to the host's chroma value and
 * FromYc takes it back, at the range's ends and center for each listed depth, and code by code at
 * 8 bits.
 */
#include "chroma_mapping.h"

#include <gtest/gtest.h>

namespace {

TEST(ChromaMappingTest, EveryEightBitCodeSurvivesTheRoundTrip) {
  const ChromaMapping mapping(8);
  for (int s = 0; s < 256; ++s) {
    ASSERT_EQ(mapping.FromYc(mapping.ToYc(static_cast<uint16_t>(s))), s) << "code " << s;
  }
}

struct RangeCase {
  int bits;
  uint16_t low, center, high;
};

class ChromaMappingRangeTest : public testing::TestWithParam<RangeCase> {};

TEST_P(ChromaMappingRangeTest, VideoRangeMapsOntoTheHostRange) {
  const RangeCase& c = GetParam();
  const ChromaMapping mapping(c.bits);
  EXPECT_EQ(mapping.ToYc(c.low), -2048);
  EXPECT_EQ(mapping.ToYc(c.center), 0);
  EXPECT_EQ(mapping.ToYc(c.high), 2048);
  EXPECT_EQ(mapping.FromYc(-2048), c.low);
  EXPECT_EQ(mapping.FromYc(0), c.center);
  EXPECT_EQ(mapping.FromYc(2048), c.high);
  // Out of the sample range on the way back: clamped, not wrapped.
  EXPECT_EQ(mapping.FromYc(-32768), 0);
  EXPECT_EQ(mapping.FromYc(32767), (1 << c.bits) - 1);
}

INSTANTIATE_TEST_SUITE_P(Depths, ChromaMappingRangeTest,
                         testing::Values(RangeCase{8, 16, 128, 240}, RangeCase{10, 64, 512, 960},
                                         RangeCase{12, 256, 2048, 3840}, RangeCase{16, 4096, 32768, 61440}));

TEST(ChromaMappingTest, RoundsHalvesAwayFromZeroSymmetrically) {
  const ChromaMapping mapping(8);
  // d ends at 127, pairing 255 with 1, because code 0 has no 8-bit mirror. At d = 1 a straight
  // scale gives 2048 / 112 = 18.29, so 18 and -18; rounding down would give -19.
  for (int d = 0; d <= 127; ++d) {
    ASSERT_EQ(mapping.ToYc(static_cast<uint16_t>(128 + d)), -mapping.ToYc(static_cast<uint16_t>(128 - d)));
  }
}

}  // namespace
