/*
 * Checks FormatAngleReadout byte by byte in code page 932. Each table row gives a tag in tenths of
 * a degree, the number expected from it and the length of the whole text, which guards against a
 * stray byte.
 */
#include "plugin/readout_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/correction_setting.h"

namespace {

// The trailing space belongs to the prefix, so it takes 7 bytes; with "0.0" and the 2-byte sign
// that makes 12.
const std::string kPrefix = "\x95\xE2\x90\xB3\x8A\x70 ";  // "補正角 "
const std::string kDegree = "\x81\x8B";                   // "°"

struct ReadoutCase {
  int16_t tag;
  const char* number;
  std::size_t length;
};

class ReadoutTextTest : public testing::TestWithParam<ReadoutCase> {};

TEST_P(ReadoutTextTest, IsTheLabelTheNumberAndTheDegreeSignInCodePage932) {
  const ReadoutCase& c = GetParam();
  char text[kReadoutTextSize];
  FormatAngleReadout(c.tag, text);
  EXPECT_EQ(std::string(text), kPrefix + c.number + kDegree);
  EXPECT_EQ(std::strlen(text), c.length);
}

// Tag -5 matters most: its whole part is 0, so the minus sign cannot come from there.
INSTANTIATE_TEST_SUITE_P(Table, ReadoutTextTest,
                         testing::Values(ReadoutCase{0, "0.0", 12}, ReadoutCase{125, "12.5", 13},
                                         ReadoutCase{-5, "-0.5", 13}, ReadoutCase{9, "0.9", 12},
                                         ReadoutCase{-177, "-17.7", 14}, ReadoutCase{2000, "200.0", 14},
                                         ReadoutCase{-2000, "-200.0", 15}, ReadoutCase{-25536, "-2553.6", 16},
                                         // The longest of any 16-bit tag still fits.
                                         ReadoutCase{INT16_MIN, "-3276.8", 16}, ReadoutCase{4000, "400.0", 14}));

TEST(ReadoutTextTest, LabelIsTheInitialText) { EXPECT_EQ(std::string(kReadoutLabelCp932) + " ", kPrefix); }

}  // namespace
