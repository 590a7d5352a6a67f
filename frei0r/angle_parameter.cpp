/*
 * Converts between the host's 0..1 value and a tag in tenths of a degree; the warning reuses both
 * conversions, so its text matches the tag taken.
 */
#include "frei0r/angle_parameter.h"

#include <cmath>
#include <cstdio>

int16_t TagOfAngleParameter(double x) {
  // NaN would slip through both clamps below, and casting it to an integer is undefined.
  if (std::isnan(x)) return 0;
  if (x < 0.0) x = 0.0;
  if (x > 1.0) x = 1.0;
  return static_cast<int16_t>(std::round(4000.0 * x) - 2000.0);
}

double AngleParameterOfTag(int16_t tag) { return (tag + 2000) / 4000.0; }

std::string AngleParameterWarning(double x) {
  if (x >= 0.0 && x <= 1.0) return {};
  const int16_t tag = TagOfAngleParameter(x);
  char taken[120];
  std::snprintf(taken, sizeof taken, "angle %.10g is outside 0..1, taken as %.10g (%+.1f degrees)", x,
                AngleParameterOfTag(tag), tag / 10.0);
  // Where the value could have been meant as degrees, what to write for them.
  char hint[80] = "";
  // For 60 the hint gives 0.5 + 60 / 400 = 0.65.
  if (x >= -200.0 && x <= 200.0) std::snprintf(hint, sizeof hint, ", so %.10g degrees is %.10g", x, 0.5 + x / 400.0);
  return std::string(taken) + "; the value is 0.5 + degrees / 400" + hint;
}
