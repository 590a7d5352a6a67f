#include "cli/readout_utf8.h"

#include <cstdio>
#include <cstring>

#include "core/correction_setting.h"

namespace {
// "補正角 %3.1f°": the label and the degree sign in UTF-8.
constexpr char kJapaneseFormat[] = "\xE8\xA3\x9C\xE6\xAD\xA3\xE8\xA7\x92 %3.1f\xC2\xB0";
// The English name ExEdit2's language file gives the setting.
constexpr char kEnglishFormat[] = "Correction angle %3.1f\xC2\xB0";
}  // namespace

std::string ReadoutUtf8(int16_t tag, bool japanese) {
  char text[48];
  std::snprintf(text, sizeof text, japanese ? kJapaneseFormat : kEnglishFormat, ReadoutDegrees(tag));
  return text;
}

bool JapaneseMessages(const char* lc_all, const char* lc_messages, const char* lang) {
  for (const char* value : {lc_all, lc_messages, lang}) {
    if (value != nullptr && *value != '\0') return std::strncmp(value, "ja", 2) == 0;
  }
  return false;
}
