#pragma once

#include <cstddef>
#include <cstdint>

// How far every pixel's chroma is turned: tag in tenths of a degree, angle in degrees.
struct CorrectionSetting {
  int16_t tag;
  float angle;
};

// Holds the readout text with its NUL; the longest text (any 16-bit tag) takes 17.
inline constexpr std::size_t kReadoutTextSize = 20;

// Turns the two track-bar values (whole degrees, tenths) into the current setting.
void ReadCorrectionSetting(int32_t coarse, int32_t fine);

// Writes "補正角 <tag/10>°" (Shift-JIS) into the readout text buffer.
void FormatAngleReadout(int16_t tag);

const CorrectionSetting& CurrentCorrectionSetting();
const char* ReadoutText();
