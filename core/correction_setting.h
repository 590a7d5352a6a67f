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

// The number a readout shows for a tag, formatted "%3.1f" by each host binding
// in its own encoding.
double ReadoutDegrees(int16_t tag);
