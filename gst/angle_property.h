#pragma once

#include <cstdint>

// The element's "angle" property, in degrees: the setting's tag is
// round(10 x degrees), halves away from zero as the editor's track value is
// (12.25 is 12.3, -0.05 is -0.1), clamped to -200.0..200.0; NaN is 0.
int16_t TagOfAngleDegrees(double degrees);

// The property's value for a tag, as the element reports it back.
double AngleDegreesOfTag(int16_t tag);
