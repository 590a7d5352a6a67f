/*
 * Makes text fit to be shown in a message: printable ASCII passes, and controls are spelled out as
 * escapes. EscapedBytes takes its input byte by byte, while EscapedText steps through it as UTF-8
 * and lets Utf8SequenceAt decide what may stay as it is. Both write their escapes through
 * AppendEscaped and keep nothing between calls.
 */
#include "cli/escaped_text.h"

#include <cstddef>

namespace {

void AppendEscaped(std::string& out, unsigned char c) {
  static const char kHex[] = "0123456789ABCDEF";
  switch (c) {
    case '\0': out += "\\0"; return;
    case '\t': out += "\\t"; return;
    case '\r': out += "\\r"; return;
    case '\n': out += "\\n"; return;
    default:
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
  }
}

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// The length of the well-formed UTF-8 sequence at text[at] (no overlong
// forms, no surrogates, nothing past U+10FFFF), or 0 when there is none.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  // The caller gives an index inside the text; an ASCII lead gives 0 as well, so ASCII has to be
  // handled before the call.
  const unsigned char lead = byte(0);
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // E0 A0 80 is U+0800, the first code point that needs three bytes, and ED A0 80 would be
    // U+D800, the first surrogate.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Comes before byte(1) is read, since the end of the text may cut a sequence short.
  if (text.size() - at < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(k) < 0x80 || byte(k) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

std::string EscapedBytes(std::string_view bytes) {
  std::string out;
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    // Doubled, so that a backslash of the input is not taken for the start of an escape.
    if (c == '\\') {
      out += "\\\\";
    } else if (IsControl(c) || c >= 0x80) {
      AppendEscaped(out, c);
    } else {
      out += ch;
    }
  }
  return out;
}

std::string EscapedText(std::string_view text) {
  std::string out;
  for (std::size_t k = 0; k < text.size();) {
    const auto c = static_cast<unsigned char>(text[k]);
    if (c < 0x80) {
      if (IsControl(c)) {
        AppendEscaped(out, c);
      } else {
        out += text[k];
      }
      ++k;
      continue;
    }
    const std::size_t length = Utf8SequenceAt(text, k);
    // U+0080..U+009F, the C1 controls (CSI among them), are C2 80..C2 9F.
    const bool c1_control = length == 2 && c == 0xC2 && static_cast<unsigned char>(text[k + 1]) <= 0x9F;
    if (length == 0 || c1_control) {
      // A malformed sequence costs one byte and reading goes on at the next: E3 41 gives \xE3 and
      // then A. A C1 control is escaped whole, as in \xC2\x9B.
      const std::size_t shown = length == 0 ? 1 : length;
      for (std::size_t j = 0; j < shown; ++j) AppendEscaped(out, static_cast<unsigned char>(text[k + j]));
      k += shown;
    } else {
      out.append(text, k, length);
      k += length;
    }
  }
  return out;
}
