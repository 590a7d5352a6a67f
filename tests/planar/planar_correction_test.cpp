// The planar layer against the per-pair definition: every depth, with and
// without its table or memo, warm and cold, on one thread and several.
#include "planar/planar_correction.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/correction_setting.h"
#include "core/cpu_level.h"
#include "tests/planar/planar_planes.h"
#include "tests/common/test_slices.h"

namespace {

class PlanarDepthTest : public testing::TestWithParam<int> {};

TEST_P(PlanarDepthTest, EveryWayGivesThePerPairOutputColdAndWarmOnThreads) {
  ExpectEveryWayGivesThePerPairOutput(GetParam(), FastestCpuLevel());
}

// The depths between: each maps its samples in its own way. The kernel suite
// runs 8, 10 and 16 bits (one of each kind of table and memo) at every CPU
// level.
INSTANTIATE_TEST_SUITE_P(Depths, PlanarDepthTest, testing::Values(9, 11, 12, 13, 14, 15),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "bits"; });

TEST(PlanarCorrectionTest, ThreadsFillingOneMemoTogetherGiveTheSameBytes) {
  // Every slice meets the same few pairs first, so that several threads miss
  // and fill the same entries at once.
  const int bits = 12;
  const std::size_t n = 8 * 65536;
  Planes input{std::vector<uint8_t>(2 * n), std::vector<uint8_t>(2 * n)};
  for (std::size_t k = 0; k < n; ++k) {
    SetSampleAt(input.cb, k, bits, static_cast<uint16_t>(256 + (k % 65536) % 61 * 57));
    SetSampleAt(input.cr, k, bits, static_cast<uint16_t>(3840 - (k % 65536) % 53 * 61));
  }
  const CorrectionSetting setting = CorrectionSettingFromTracks(77, 7);
  Planes want = input;
  Expected(want, bits, n, setting.angle);
  ThreadedSlices threads(8);
  const int held = g_blocks_held;
  PlanarCorrection correction(bits, setting, FastestCpuLevel(), true, CountingMemory());
  ASSERT_EQ(g_blocks_held - held, 1) << "its memo";
  Planes got = input;
  EXPECT_EQ(correction.CorrectPlanes(got.cb.data(), got.cr.data(), n, threads), 0u);
  EXPECT_TRUE(got.cb == want.cb && got.cr == want.cr);
}

}  // namespace
