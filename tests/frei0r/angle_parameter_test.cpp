/*
 * Checks the conversion between a host's 0..1 value and a tag in tenths of a degree, and the
 * warning for values outside that range.
 */
#include "frei0r/angle_parameter.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(AngleParameterTest, TagsOfValues) {
  struct Case {
    double x;
    int16_t tag;
  };
  // The tag is 4000 x - 2000 for x held to 0..1: 0.53125 gives 2125 - 2000 = 125. NaN gives 0
  // degrees.
  const Case cases[] = {
      {0.0, -2000},
      {0.5, 0},
      {1.0, 2000},
      {0.53125, 125},
      {0.015625, -1937},  // 4000 x = 62.5: halves go away from zero
      {0.078125, -1687},  // 312.5
      {-0.25, -2000},
      {7.0, 2000},
      {-std::numeric_limits<double>::infinity(), -2000},
      {std::numeric_limits<double>::infinity(), 2000},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TagOfAngleParameter(c.x), c.tag) << c.x;
  // Each tag must survive the trip to a double and back, so that a value read back sets the same
  // angle again.
  for (int tag = -2000; tag <= 2000; ++tag) {
    ASSERT_EQ(TagOfAngleParameter(AngleParameterOfTag(static_cast<int16_t>(tag))), tag);
  }
}

TEST(AngleParameterTest, WarningsForValuesOutside) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A value that could be degrees gets its conversion spelled out, 60 as 0.5 + 60 / 400 = 0.65;
  // 1e9 and NaN get the formula alone.
  const struct {
    double x;
    const char* text;
  } cases[] = {
      {0.0, ""},
      {0.65, ""},
      {1.0, ""},
      {60.0,
       "angle 60 is outside 0..1, taken as 1 (+200.0 degrees); the value is 0.5 + degrees / 400, so 60 degrees is "
       "0.65"},
      {-12.5,
       "angle -12.5 is outside 0..1, taken as 0 (-200.0 degrees); the value is 0.5 + degrees / 400, so -12.5 "
       "degrees is 0.46875"},
      {1e9, "angle 1000000000 is outside 0..1, taken as 1 (+200.0 degrees); the value is 0.5 + degrees / 400"},
      {nan, "angle nan is outside 0..1, taken as 0.5 (+0.0 degrees); the value is 0.5 + degrees / 400"},
  };
  for (const auto& c : cases) EXPECT_EQ(AngleParameterWarning(c.x), c.text) << c.x;
}

}  // namespace
