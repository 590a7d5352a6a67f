/*
 * Turns a tag, in tenths of a degree, into degrees: 125 gives 12.5.
 */
#include "gst/angle_property.h"

double AngleDegreesOfTag(int16_t tag) { return tag / 10.0; }
