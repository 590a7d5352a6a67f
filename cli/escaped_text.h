#pragma once

#include <string>
#include <string_view>

// Bytes of the input as a message may show them: printable ASCII as it is,
// everything else escaped (\0, \t, \r, \n, \x1B, \xC3), so that a header cannot
// drive the terminal, cut the message short or break its line.
std::string EscapedBytes(std::string_view bytes);

// Text from the command line, the environment or a file name as a message may
// show it: valid UTF-8 as it is (a Japanese name stays readable), but C0 and
// C1 controls, DEL and every byte that is not part of valid UTF-8 escaped as
// above. Its own output comes back unchanged, so text escaped once may pass
// through again.
std::string EscapedText(std::string_view text);
