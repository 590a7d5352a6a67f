#pragma once

#include <cstdint>
#include <string>

// The frei0r parameter "angle", a double in [0, 1]: 0 is -200.0 degrees, 0.5 is
// 0, 1 is +200.0. The setting's tag is round(4000 x) - 2000, halves away from
// zero; values outside [0, 1] are taken as the nearest end, and NaN, which has
// no nearest end, as the middle (tag 0).
int16_t TagOfAngleParameter(double x);

// The parameter value of a tag, as the plug-in reports it back.
double AngleParameterOfTag(int16_t tag);

// For a value outside [0, 1] (NaN included), one line saying what was taken
// and how to write degrees, as in "60 is outside 0..1 ..."; empty for a value
// inside. A user who writes degrees where the host asks for 0..1 otherwise
// gets +200 degrees without a word.
std::string AngleParameterWarning(double x);
