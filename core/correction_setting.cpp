#include "correction_setting.h"

#include <cstdio>

namespace {

CorrectionSetting g_setting{0, 0.0f};
char g_readout_text[kReadoutTextSize];

// "補正角 %3.1f°" in code page 932.
constexpr char kReadoutFormat[] = "\x95\xE2\x90\xB3\x8A\x70 %3.1f\x81\x8B";

double TenthsToDegrees(int16_t tag) { return static_cast<double>(tag) * 0.1; }

}  // namespace

void ReadCorrectionSetting(int32_t coarse, int32_t fine) {
  // Out-of-range values are cut to 16 bits, not clamped; unsigned arithmetic
  // keeps that wrap well defined.
  const uint32_t sum = static_cast<uint32_t>(coarse) * 10u + static_cast<uint32_t>(fine);
  const int16_t tag = static_cast<int16_t>(static_cast<uint16_t>(sum));
  // The product is formed in double and only then rounded to float.
  g_setting = CorrectionSetting{tag, static_cast<float>(TenthsToDegrees(tag))};
}

void FormatAngleReadout(int16_t tag) {
  std::snprintf(g_readout_text, sizeof g_readout_text, kReadoutFormat, TenthsToDegrees(tag));
}

const CorrectionSetting& CurrentCorrectionSetting() { return g_setting; }

const char* ReadoutText() { return g_readout_text; }
