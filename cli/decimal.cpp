/*
 * Strict parsing of whole numbers and of angles in tenths: the entire text must match and lie in
 * range, and the output is written only on success. The other parsers rest on the int64_t one.
 */
#include "cli/decimal.h"

#include <charconv>
#include <string>

bool ParseDecimal(std::string_view text, DecimalSign sign, int64_t low, int64_t high, int64_t& out) {
  // from_chars takes a minus but no plus, so the plus is removed here.
  if (sign == DecimalSign::kAllowed && !text.empty() && text[0] == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text[0] == '-') return false;  // "+-5"
  }
  if (text.empty() || (sign == DecimalSign::kDigitsOnly && text[0] == '-')) return false;
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  if (value < low || value > high) return false;
  out = value;
  return true;
}

bool ParseDecimal(std::string_view text, DecimalSign sign, int64_t low, int64_t high, int32_t& out) {
  int64_t value = 0;
  if (!ParseDecimal(text, sign, low, high, value)) return false;
  // Keeps the value only if the caller's low and high fit in int32_t.
  out = static_cast<int32_t>(value);
  return true;
}

bool ParseAngleTenths(std::string_view text, int32_t& tenths) {
  const std::size_t point = text.find('.');
  std::string whole(text.substr(0, point));
  std::string fraction = point == std::string_view::npos ? "" : std::string(text.substr(point + 1));
  if (point != std::string_view::npos && fraction.empty()) return false;
  // Starts at the second digit: 12.50 passes, 12.55 does not.
  for (std::size_t k = 1; k < fraction.size(); ++k) {
    if (fraction[k] != '0') return false;  // not a multiple of 0.1
  }
  for (char c : fraction) {
    if (c < '0' || c > '9') return false;
  }
  // The sign is read from the text because -0.5 has whole part 0, which loses it; the tenth is
  // then subtracted, giving -5.
  const bool negative = !whole.empty() && whole[0] == '-';
  if (whole == "-" || whole == "+" || whole.empty()) {
    if (fraction.empty()) return false;
    whole += "0";
  }
  int32_t degrees = 0;
  if (!ParseDecimal(whole, DecimalSign::kAllowed, -200, 200, degrees)) return false;
  const int32_t tenth = fraction.empty() ? 0 : fraction[0] - '0';
  const int64_t value = static_cast<int64_t>(degrees) * 10 + (negative ? -tenth : tenth);
  // The whole part may be 200 with a fraction, so 200.5, or 2005 tenths, is refused only here.
  if (value < -2000 || value > 2000) return false;
  tenths = static_cast<int32_t>(value);
  return true;
}
