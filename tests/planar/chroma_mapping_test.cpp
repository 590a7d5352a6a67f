#include "planar/chroma_mapping.h"

#include <gtest/gtest.h>

namespace {

TEST(ChromaMappingTest, EveryCodeSurvivesTheRoundTripAtEveryDepth) {
  for (int bits = 8; bits <= 16; ++bits) {
    const ChromaMapping mapping(bits);
    for (int s = 0; s < (1 << bits); ++s) {
      ASSERT_EQ(mapping.FromYc(mapping.ToYc(static_cast<uint16_t>(s))), s) << bits << " bits, code " << s;
    }
  }
}

// From 11 bits up a sample keeps all its bits: its distance from the centre
// in units of 2^(16-N), the whole int16 range at every such depth.
TEST(ChromaMappingTest, WideDepthsKeepTheSamplesOwnScale) {
  for (int bits = ChromaMapping::kFirstWideBits; bits <= 16; ++bits) {
    const ChromaMapping mapping(bits);
    for (int s = 0; s < (1 << bits); ++s) {
      ASSERT_EQ(mapping.ToYc(static_cast<uint16_t>(s)), (s - (1 << (bits - 1))) * (1 << (16 - bits)))
          << bits << " bits";
    }
    EXPECT_EQ(mapping.ToYc(0), -32768);
    // Halfway between two codes rounds away from the centre.
    const int m = 1 << (16 - bits);
    if (m > 1) {
      EXPECT_EQ(mapping.FromYc(static_cast<int16_t>(m / 2)), (1 << (bits - 1)) + 1) << bits << " bits";
      EXPECT_EQ(mapping.FromYc(static_cast<int16_t>(-m / 2)), (1 << (bits - 1)) - 1) << bits << " bits";
      EXPECT_EQ(mapping.FromYc(static_cast<int16_t>(m / 2 - 1)), 1 << (bits - 1)) << bits << " bits";
    }
    EXPECT_EQ(mapping.FromYc(32767), (1 << bits) - 1);
  }
}

struct RangeCase {
  int bits;
  uint16_t low, center, high;
};

class ChromaMappingRangeTest : public testing::TestWithParam<RangeCase> {};

// 8 to 10 bits are carried on the host's scale.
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
                         testing::Values(RangeCase{8, 16, 128, 240}, RangeCase{9, 32, 256, 480},
                                         RangeCase{10, 64, 512, 960}));

TEST(ChromaMappingTest, RoundsHalvesAwayFromZeroSymmetrically) {
  for (const int bits : {8, 10, 12, 16}) {
    const ChromaMapping mapping(bits);
    const int centre = 1 << (bits - 1);
    for (int d = 0; d < centre; ++d) {
      ASSERT_EQ(mapping.ToYc(static_cast<uint16_t>(centre + d)), -mapping.ToYc(static_cast<uint16_t>(centre - d)));
    }
    // Up to the largest code, where clamping starts (the codes reach one
    // further below the centre than above it).
    for (int yc = 0; yc <= mapping.ToYc(mapping.Maximum()); ++yc) {
      ASSERT_EQ(mapping.FromYc(static_cast<int16_t>(yc)) - centre, centre - mapping.FromYc(static_cast<int16_t>(-yc)))
          << bits << " bits, " << yc;
    }
  }
}

}  // namespace
