#pragma once

#include <cstddef>
#include <cstdint>

// The readout's texts in code page 932, which the host's ANSI windows show.
// Portable, so that the native tests check the bytes too.

// "補正角": the readout's label, and its whole text until the first update.
extern const char kReadoutLabelCp932[];

// Holds the text with its NUL; the longest text (any 16-bit tag) takes 17.
inline constexpr std::size_t kReadoutTextSize = 20;

// Writes "補正角 <tag/10>°" ("%3.1f" of the tag in degrees) into text.
void FormatAngleReadout(int16_t tag, char (&text)[kReadoutTextSize]);
