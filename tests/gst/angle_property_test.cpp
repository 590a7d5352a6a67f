// The element's angle property to the setting's tag: tenths, halves away from
// zero, the ends clamped, and back.
#include "gst/angle_property.h"
#include "core/correction_setting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(AnglePropertyTest, DegreesRoundToTenthsHalvesAwayFromZero) {
  const struct {
    double degrees;
    int16_t tag;
  } cases[] = {
      {0.0, 0},          {12.5, 125},    {12.25, 123},
      {-12.25, -123},    {-0.05, -1},    {0.04, 0},
      {-0.04, 0},        {199.94, 1999}, {199.95, 2000},
      {200.0, 2000},     {250.0, 2000},  {-200.0, -2000},
      {-1e300, -2000},   {1e300, 2000},  {std::numeric_limits<double>::infinity(), 2000},
      {std::nan(""), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TagNearestDegrees(c.degrees), c.tag) << c.degrees;
}

TEST(AnglePropertyTest, EveryTagComesBackAsItself) {
  for (int tag = -2000; tag <= 2000; ++tag) {
    ASSERT_EQ(TagNearestDegrees(AngleDegreesOfTag(static_cast<int16_t>(tag))), tag);
  }
}

}  // namespace
