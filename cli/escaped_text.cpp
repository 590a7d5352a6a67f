#include "escaped_text.h"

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

}  // namespace

std::string EscapedBytes(std::string_view bytes) {
  std::string out;
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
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

std::string ShownPath(const std::string& path, const std::string& role) {
  if (path == "-") return "standard " + role;
  std::string out = role + " '";
  for (const char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsControl(c)) {
      AppendEscaped(out, c);
    } else {
      out += ch;
    }
  }
  return out + "'";
}
