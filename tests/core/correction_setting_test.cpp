#include "correction_setting.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Taken before any test runs: the state the module starts with.
const CorrectionSetting kSettingAtLoad = CurrentCorrectionSetting();
const std::string kReadoutAtLoad(ReadoutText(), kReadoutTextSize);

const std::string kPrefix = "\x95\xE2\x90\xB3\x8A\x70 ";  // "補正角 "
const std::string kDegree = "\x81\x8B";                    // "°"

struct SettingCase {
  int32_t coarse;
  int32_t fine;
  int16_t tag;
  float angle;
  const char* number;
  std::size_t length;
};

class ReadCorrectionSettingTest : public testing::TestWithParam<SettingCase> {};

TEST_P(ReadCorrectionSettingTest, GivesTagAngleAndReadout) {
  const SettingCase& c = GetParam();
  ReadCorrectionSetting(c.coarse, c.fine);
  const CorrectionSetting& s = CurrentCorrectionSetting();
  EXPECT_EQ(s.tag, c.tag);
  EXPECT_EQ(s.angle, c.angle);

  FormatAngleReadout(s.tag);
  const std::string text = ReadoutText();
  EXPECT_EQ(text, kPrefix + c.number + kDegree);
  EXPECT_EQ(text.size(), c.length);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReadCorrectionSettingTest,
    testing::Values(SettingCase{0, 0, 0, 0.0f, "0.0", 12}, SettingCase{12, 5, 125, 12.5f, "12.5", 13},
                    SettingCase{13, -5, 125, 12.5f, "12.5", 13}, SettingCase{0, -5, -5, -0.5f, "-0.5", 13},
                    SettingCase{0, 9, 9, 0.9f, "0.9", 12}, SettingCase{-18, 3, -177, -17.7f, "-17.7", 14},
                    SettingCase{1, -10, 0, 0.0f, "0.0", 12}, SettingCase{180, 200, 2000, 200.0f, "200.0", 14},
                    SettingCase{-180, -200, -2000, -200.0f, "-200.0", 15},
                    // Beyond the track ranges the sum is cut to 16 bits, not clamped.
                    SettingCase{4000, 0, -25536, -2553.6f, "-2553.6", 16},
                    SettingCase{3276, 8, 32768 - 65536, -3276.8f, "-3276.8", 16},
                    SettingCase{400, 0, 4000, 400.0f, "400.0", 14}));

TEST(CorrectionSettingTest, StartsAtTagZeroWithAnEmptyReadout) {
  EXPECT_EQ(kSettingAtLoad.tag, 0);
  EXPECT_EQ(kSettingAtLoad.angle, 0.0f);
  EXPECT_EQ(kReadoutAtLoad, std::string(kReadoutTextSize, '\0'));
}

TEST(CorrectionSettingTest, AngleIsTheFloatNearestTheTagInTenthsForEveryTrackTag) {
  for (int tag = -2000; tag <= 2000; ++tag) {
    char decimal[16];
    std::snprintf(decimal, sizeof decimal, "%s%d.%d", tag < 0 ? "-" : "", std::abs(tag) / 10, std::abs(tag) % 10);
    ReadCorrectionSetting(0, tag);
    ASSERT_EQ(CurrentCorrectionSetting().angle, std::strtof(decimal, nullptr)) << "tag " << tag;
  }
  // A single-precision product would land one step above for tag 9.
  ReadCorrectionSetting(0, 9);
  EXPECT_NE(CurrentCorrectionSetting().angle, 9.0f * 0.1f);
}

TEST(CorrectionSettingTest, ReadoutOfTheMostNegativeTagFitsTheBuffer) {
  FormatAngleReadout(INT16_MIN);
  EXPECT_EQ(std::string(ReadoutText()), kPrefix + "-3276.8" + kDegree);
  EXPECT_LT(std::strlen(ReadoutText()), kReadoutTextSize);
}

}  // namespace
