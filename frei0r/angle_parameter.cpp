/*
 * Converts parameter values to integer tags and back.
 */
#include "angle_parameter.h"

#include <cmath>

int16_t TagOfAngleParameter(double x) {
  // NaN would slip through both comparisons below.
  if (std::isnan(x)) return 0;
  if (x < 0.0) x = 0.0;
  if (x > 1.0) x = 1.0;
  return static_cast<int16_t>(std::round(4000.0 * x) - 2000.0);
}

double AngleParameterOfTag(int16_t tag) { return (tag + 2000) / 4000.0; }
