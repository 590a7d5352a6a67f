#pragma once

#include <cstdint>

// The frei0r parameter "angle", a double in [0, 1]: 0 is -200.0 degrees, 0.5 is
// 0, 1 is +200.0. The setting's tag is round(4000 x) - 2000, halves away from
// zero; values outside [0, 1] are taken as the nearest end, and NaN, which has
// no nearest end, as the middle (tag 0).
int16_t TagOfAngleParameter(double x);

// The parameter value of a tag, as the plug-in reports it back.
double AngleParameterOfTag(int16_t tag);
