/*
 * Checks how two track positions become a signed 16-bit tag in tenths of a degree, and how that
 * tag becomes a float angle. The table fixes both results at chosen positions; the sweep compares
 * the angle with strtof's for each tag from -2000 to 2000.
 */
#include "core/correction_setting.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

struct SettingCase {
  int32_t coarse;
  int32_t fine;
  int16_t tag;
  float angle;
};

class CorrectionSettingFromTracksTest : public testing::TestWithParam<SettingCase> {};

TEST_P(CorrectionSettingFromTracksTest, GivesTagAndAngle) {
  const SettingCase& c = GetParam();
  const CorrectionSetting s = CorrectionSettingFromTracks(c.coarse, c.fine);
  EXPECT_EQ(s.tag, c.tag);
  EXPECT_EQ(s.angle, c.angle);
}

// The tag is ten times coarse plus fine: 13 and -5 give 130 - 5 = 125, or 12.5 degrees. Past 32767
// it wraps: 4000 gives 40000 - 65536 = -25536.
INSTANTIATE_TEST_SUITE_P(Table, CorrectionSettingFromTracksTest,
                         testing::Values(SettingCase{0, 0, 0, 0.0f}, SettingCase{12, 5, 125, 12.5f},
                                         SettingCase{13, -5, 125, 12.5f}, SettingCase{0, -5, -5, -0.5f},
                                         SettingCase{0, 9, 9, 0.9f}, SettingCase{-18, 3, -177, -17.7f},
                                         SettingCase{1, -10, 0, 0.0f}, SettingCase{180, 200, 2000, 200.0f},
                                         SettingCase{-180, -200, -2000, -200.0f},
                                         // Beyond the track ranges the sum is cut to 16 bits, not clamped.
                                         SettingCase{4000, 0, -25536, -2553.6f},
                                         SettingCase{3276, 8, 32768 - 65536, -3276.8f},
                                         SettingCase{400, 0, 4000, 400.0f}));

TEST(CorrectionSettingTest, AngleIsTheFloatNearestTheTagInTenthsForEveryTrackTag) {
  for (int tag = -2000; tag <= 2000; ++tag) {
    char decimal[16];
    // The sign is written apart because integer division drops it for small tags: -5 / 10 is 0,
    // yet the text must read -0.5.
    std::snprintf(decimal, sizeof decimal, "%s%d.%d", tag < 0 ? "-" : "", std::abs(tag) / 10, std::abs(tag) % 10);
    ASSERT_EQ(CorrectionSettingOfTag(static_cast<int16_t>(tag)).angle, std::strtof(decimal, nullptr)) << "tag " << tag;
    ASSERT_EQ(CorrectionSettingFromTracks(0, tag).angle, CorrectionSettingOfTag(static_cast<int16_t>(tag)).angle);
  }
  // A single-precision product would land one step above for tag 9.
  EXPECT_NE(CorrectionSettingOfTag(9).angle, 9.0f * 0.1f);
}

}  // namespace
