#include "readout_utf8.h"

#include <cstdio>

#include "correction_setting.h"

namespace {
// "補正角 %3.1f°": the label and the degree sign in UTF-8.
constexpr char kReadoutFormat[] = "\xE8\xA3\x9C\xE6\xAD\xA3\xE8\xA7\x92 %3.1f\xC2\xB0";
}  // namespace

std::string ReadoutUtf8(int16_t tag) {
  char text[32];
  std::snprintf(text, sizeof text, kReadoutFormat, ReadoutDegrees(tag));
  return text;
}
