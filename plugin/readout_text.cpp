#include "plugin/readout_text.h"

#include <cstdio>

#include "core/correction_setting.h"

#define QUENLOR_LABEL_CP932 "\x95\xE2\x90\xB3\x8A\x70"  // 補正角

const char kReadoutLabelCp932[] = QUENLOR_LABEL_CP932;

namespace {
// "補正角 %3.1f°"; the degree sign is 81 8B.
constexpr char kReadoutFormat[] = QUENLOR_LABEL_CP932 " %3.1f\x81\x8B";
}  // namespace

void FormatAngleReadout(int16_t tag, char (&text)[kReadoutTextSize]) {
  std::snprintf(text, kReadoutTextSize, kReadoutFormat, ReadoutDegrees(tag));
}
