/*
 * Parses a whole string as a bounded decimal, writing the result only on success.
 */
#include "decimal.h"

#include <charconv>

bool ParseDecimal(std::string_view text, DecimalSign sign, int64_t low, int64_t high, int64_t& out) {
  // std::from_chars takes a leading '-' but no '+', so the plus is removed here. A lone "+" leaves
  // nothing and fails below.
  if (sign == DecimalSign::kAllowed && !text.empty() && text[0] == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text[0] == '-') return false;  // "+-5"
  }
  if (text.empty() || (sign == DecimalSign::kDigitsOnly && text[0] == '-')) return false;
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing characters, as in "12x".
  if (error != std::errc() || end != text.data() + text.size()) return false;
  if (value < low || value > high) return false;
  out = value;
  return true;
}

bool ParseDecimal(std::string_view text, DecimalSign sign, int64_t low, int64_t high, int32_t& out) {
  int64_t value = 0;
  if (!ParseDecimal(text, sign, low, high, value)) return false;
  out = static_cast<int32_t>(value);
  return true;
}
