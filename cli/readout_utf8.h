#pragma once

#include <string>

// The readout text (code page 932) in UTF-8, for a terminal.
std::string ReadoutUtf8(const char* cp932);
