#pragma once

#include <cstdint>
#include <string>

// The readout of a tag for a terminal: "補正角 <tag/10>°" in UTF-8.
std::string ReadoutUtf8(int16_t tag);
