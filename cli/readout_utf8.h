#pragma once

#include <cstdint>
#include <string>

// The readout of a tag for a terminal, in UTF-8: "補正角 <tag/10>°" as the
// plug-ins show it, or "Correction angle <tag/10>°" in English.
std::string ReadoutUtf8(int16_t tag, bool japanese);

// Whether messages are to be in Japanese: the first of LC_ALL, LC_MESSAGES
// and LANG that is set and not empty starts with "ja" (as POSIX picks the
// messages' locale). Null stands for a variable that is not set.
bool JapaneseMessages(const char* lc_all, const char* lc_messages, const char* lang);
