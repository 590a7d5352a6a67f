#pragma once

#include <cstdint>
#include <string_view>

// Whether a decimal may carry a leading '+' or '-' (options) or is digits only
// (stream headers).
enum class DecimalSign { kAllowed, kDigitsOnly };

// Reads the whole of `text` as a decimal integer within low..high; false for
// anything else (empty, stray characters, out of range). The one number parser
// of options and Y4M headers.
bool ParseDecimal(std::string_view text, DecimalSign sign, int64_t low, int64_t high, int64_t& out);

// The same into an int32_t; low and high must fit it.
bool ParseDecimal(std::string_view text, DecimalSign sign, int64_t low, int64_t high, int32_t& out);

// A decimal number of degrees within -200..200, read exactly into tenths:
// 12.5 -> 125, -0.30 -> -3, .3 -> 3; false for anything finer than 0.1.
bool ParseAngleTenths(std::string_view text, int32_t& tenths);
