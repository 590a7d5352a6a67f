#include "angle_property.h"

#include <cmath>

int16_t TagOfAngleDegrees(double degrees) {
  if (std::isnan(degrees)) return 0;
  const double tenths = degrees * 10.0;
  // Clamped before converting, so that no value is out of the integer's range.
  if (tenths >= 2000.0) return 2000;
  if (tenths <= -2000.0) return -2000;
  return static_cast<int16_t>(std::round(tenths));
}

double AngleDegreesOfTag(int16_t tag) { return tag / 10.0; }
