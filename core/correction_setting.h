#pragma once

#include <cstdint>

// How far every pixel's chroma is turned: tag in tenths of a degree, angle in
// degrees. The tag alone decides the angle, so it names the setting.
struct CorrectionSetting {
  int16_t tag;
  float angle;
};

// The setting of the two track values (whole degrees, tenths): 10 x coarse +
// fine, cut to 16 bits.
CorrectionSetting CorrectionSettingFromTracks(int32_t coarse, int32_t fine);

// The setting of a tag: the angle is the float nearest tag x 0.1 in double.
CorrectionSetting CorrectionSettingOfTag(int16_t tag);

// The tag of an angle in degrees that a host hands as a double (ExEdit2's
// track value, GStreamer's property): the degrees times 10 in double, halves
// rounded away from zero (12.25 is 123, -0.05 is -1), clamped to
// -2000..2000; NaN, which has no nearest end, is 0.
int16_t TagNearestDegrees(double degrees);

// The number a readout shows for a tag, formatted "%3.1f" by each host binding
// in its own encoding.
double ReadoutDegrees(int16_t tag);
