#include "core/correction_setting.h"

#include <cmath>

CorrectionSetting CorrectionSettingFromTracks(int32_t coarse, int32_t fine) {
  // Out-of-range values are cut to 16 bits, not clamped; unsigned arithmetic
  // keeps that wrap well defined.
  const uint32_t sum = static_cast<uint32_t>(coarse) * 10u + static_cast<uint32_t>(fine);
  return CorrectionSettingOfTag(static_cast<int16_t>(static_cast<uint16_t>(sum)));
}

CorrectionSetting CorrectionSettingOfTag(int16_t tag) {
  // The product is formed in double and only then rounded to float: a float
  // product gives another angle for about a fifth of the tags.
  return CorrectionSetting{tag, static_cast<float>(ReadoutDegrees(tag))};
}

int16_t TagNearestDegrees(double degrees) {
  if (std::isnan(degrees)) return 0;
  const double tenths = degrees * 10.0;
  // Clamped before converting, so that no value is out of the integer's range.
  if (tenths >= 2000.0) return 2000;
  if (tenths <= -2000.0) return -2000;
  return static_cast<int16_t>(std::round(tenths));
}

double ReadoutDegrees(int16_t tag) { return static_cast<double>(tag) * 0.1; }
