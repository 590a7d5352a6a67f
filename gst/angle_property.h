#pragma once

#include <cstdint>

// The element's "angle" property, in degrees, goes to the setting's tag as the
// editor's track value does (TagNearestDegrees, correction_setting.h).

// The property's value for a tag, as the element reports it back.
double AngleDegreesOfTag(int16_t tag);
