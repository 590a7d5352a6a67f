/*
 * Checks TagOfAngleParameter at chosen values, at out-of-range and NaN inputs, and on a round trip
 * of every tag through AngleParameterOfTag.
 */
#include "angle_parameter.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(AngleParameterTest, TagsOfValues) {
  struct Case {
    double x;
    int16_t tag;
  };
  // Rounding comes before 2000 is taken off: 62.5 becomes 63 and gives -1937, where rounding
  // -1937.5 would give -1938.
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
  for (int tag = -2000; tag <= 2000; ++tag) {
    ASSERT_EQ(TagOfAngleParameter(AngleParameterOfTag(static_cast<int16_t>(tag))), tag);
  }
}

}  // namespace
