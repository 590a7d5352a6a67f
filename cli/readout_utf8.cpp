#include "readout_utf8.h"

#include <cstring>

std::string ReadoutUtf8(const char* cp932) {
  // The readout holds ASCII and these two texts only.
  struct Text {
    const char* cp932;
    const char* utf8;
  };
  static const Text kTexts[] = {{"\x95\xE2\x90\xB3\x8A\x70", "\xE8\xA3\x9C\xE6\xAD\xA3\xE8\xA7\x92"},  // 補正角
                                {"\x81\x8B", "\xC2\xB0"}};                                           // °
  std::string out;
  while (*cp932 != '\0') {
    bool replaced = false;
    for (const Text& t : kTexts) {
      const std::size_t n = std::strlen(t.cp932);
      if (std::strncmp(cp932, t.cp932, n) == 0) {
        out += t.utf8;
        cp932 += n;
        replaced = true;
        break;
      }
    }
    if (!replaced) out += *cp932++;
  }
  return out;
}
