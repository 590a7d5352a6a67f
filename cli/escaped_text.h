#pragma once

#include <string>
#include <string_view>

// Bytes of the input as a message may show them: printable ASCII as it is,
// everything else escaped (\0, \t, \r, \n, \x1B, \xC3), so that a header cannot
// drive the terminal, cut the message short or break its line.
std::string EscapedBytes(std::string_view bytes);

// A stream for a message: the role and the path quoted, control bytes escaped
// (names in UTF-8 stay readable), such as "output 'a.y4m'"; "-" is "standard
// input" or "standard output".
std::string ShownPath(const std::string& path, const std::string& role);
