/*
 * Parses the keyframe list and turns it into an angle for any frame time, in integers throughout.
 * ParseKeyframes reads the items and checks the order within each kind of key; AngleTrack then
 * puts both kinds on one clock, where their order against each other can be checked too. TagAt
 * interpolates between the placed keys. Products that might overflow go through Multiply, and a
 * failure there becomes a DataError.
 */
#include "cli/keyframes.h"

#include <numeric>

#include "cli/cli_error.h"
#include "cli/decimal.h"

namespace {

constexpr int kMostDecimals = 6;

// Seconds: digits, then at most six decimals after a point.
bool ParseSeconds(const std::string& text, Keyframe& key) {
  const std::size_t point = text.find('.');
  const std::string whole = text.substr(0, point);
  const std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  if (point != std::string::npos && (fraction.empty() || fraction.size() > kMostDecimals)) return false;
  int64_t seconds = 0, part = 0;
  // An empty whole part counts as 0, so .5 reads as 5 / 10; a lone point has already failed for
  // want of decimals.
  if (!ParseDecimal(whole.empty() ? "0" : whole, DecimalSign::kDigitsOnly, 0, int64_t{1} << 40, seconds)) return false;
  if (!fraction.empty() && !ParseDecimal(fraction, DecimalSign::kDigitsOnly, 0, 999999, part)) return false;
  if (whole.empty() && fraction.empty()) return false;
  key.scale = 1;
  // The scale comes from the number of digits, so leading zeros count: 1.05 has the part 5 and the
  // scale 100, which gives 105 / 100.
  for (std::size_t k = 0; k < fraction.size(); ++k) key.scale *= 10;
  key.value = seconds * key.scale + part;
  return true;
}

// Seconds in millionths, frame numbers as they are: both kinds compared
// exactly (at most 2^40 seconds, so it fits).
int64_t Microseconds(const Keyframe& key) {
  // 1.25 is 125 / 100 and gives 125 * 10000 = 1250000.
  return key.frame_number ? key.value : key.value * (int64_t{1000000} / key.scale);
}

bool Multiply(int64_t a, int64_t b, int64_t& out) { return !__builtin_mul_overflow(a, b, &out); }

// Halves away from zero, exactly: num / den with den > 0.
int64_t RoundedQuotient(int64_t num, int64_t den) {
  const bool negative = num < 0;
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(num) : static_cast<uint64_t>(num);
  const uint64_t d = static_cast<uint64_t>(den);
  uint64_t q = magnitude / d;
  const uint64_t r = magnitude % d;
  // The remainder is compared with what is missing to d, as doubling it could overflow. For -25 /
  // 10 the magnitude gives 2 remainder 5, and 5 >= 5 rounds it to 3, so the result is -3.
  if (r >= d - r) ++q;
  return negative ? -static_cast<int64_t>(q) : static_cast<int64_t>(q);
}

}  // namespace

std::vector<Keyframe> ParseKeyframes(const std::string& text, std::string& error) {
  std::vector<Keyframe> keys;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const std::size_t equals = item.find('=');
    Keyframe key;
    int32_t tenths = 0;
    const std::string time = item.substr(0, equals);
    const bool time_read = equals != std::string::npos &&
                           (time.size() > 1 && time[0] == '#'
                                ? ParseDecimal(time.substr(1), DecimalSign::kDigitsOnly, 0, int64_t{1} << 40, key.value)
                                : ParseSeconds(time, key));
    key.frame_number = !time.empty() && time[0] == '#';
    // Without an equals sign time_read is false and the angle is not looked at. An empty item, as
    // after a trailing comma, fails here too.
    if (!time_read || !ParseAngleTenths(item.substr(equals + 1), tenths)) {
      error =
          "--keyframes takes TIME=ANGLE,... with TIME in seconds or as #FRAME and ANGLE in degrees "
          "from -200 to 200 in steps of 0.1; '" +
          item + "' is not one";
      return {};
    }
    key.tag = static_cast<int16_t>(tenths);
    // Only the nearest earlier key of the same kind is compared: in 0=0,#50=10,1=5 the last key is
    // checked against the first. How #50 lies to either needs the frame rate, which AngleTrack
    // has.
    for (auto before = keys.rbegin(); before != keys.rend(); ++before) {
      if (before->frame_number != key.frame_number) continue;
      if (!(Microseconds(key) > Microseconds(*before))) {
        error = "--keyframes times must increase: '" + item + "' comes after a later or equal time";
        return {};
      }
      break;
    }
    keys.push_back(key);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return keys;
}

AngleTrack::AngleTrack(const std::vector<Keyframe>& keys, Ratio seconds_per_tick,
                       std::optional<Ratio> frames_per_second, const std::string& stream_name) {
  const auto fail = [&](const std::string& what) { return DataError("--keyframes on " + stream_name + ": " + what); };
  // One unit for every time: 1 / unit seconds, where each key's and each
  // tick's time is a whole number of units.
  const auto reduce = [](Ratio r) {
    const int64_t g = std::gcd(r.num, r.den);
    return Ratio{r.num / g, r.den / g};
  };
  seconds_per_tick = reduce(seconds_per_tick);
  if (frames_per_second) frames_per_second = reduce(*frames_per_second);
  // Grows to the least common multiple of the tick's denominator and what each key needs. With
  // ticks of 1001/30000 s, a rate of 30000/1001 and a key at 0.5 s (scale 10), it stays 30000.
  int64_t unit = seconds_per_tick.den;
  const auto take = [&](int64_t denominator) {
    const int64_t g = std::gcd(unit, denominator);
    if (!Multiply(unit / g, denominator, unit)) throw fail("the times cannot be placed exactly on its clock");
  };
  for (const Keyframe& key : keys) {
    if (key.frame_number) {
      if (!frames_per_second) throw fail("frame numbers need a frame rate, which it does not give");
      take(frames_per_second->num);
    } else {
      if (!frames_per_second) throw fail("times in seconds need a frame rate, which it does not give; use #FRAME");
      take(key.scale);
    }
  }
  // In that example a tick is 1001 units, the key at 0.5 s lies at 5 * 3000 = 15000 and #10 at 10
  // * 1001 = 10010.
  if (!Multiply(unit / seconds_per_tick.den, seconds_per_tick.num, units_per_tick_)) {
    throw fail("the times cannot be placed exactly on its clock");
  }
  for (const Keyframe& key : keys) {
    int64_t at = 0;
    const bool placed = key.frame_number ? Multiply(key.value, frames_per_second->den, at) &&
                                               Multiply(at, unit / frames_per_second->num, at)
                                         : Multiply(key.value, unit / key.scale, at);
    if (!placed) throw fail("the times cannot be placed exactly on its clock");
    if (!keys_.empty() && at <= keys_.back().at) {
      throw fail("the keys' times do not increase at its frame rate (a key in seconds and one as #FRAME)");
    }
    keys_.push_back(Key{at, key.tag});
  }
}

int16_t AngleTrack::TagAt(int64_t ticks) const {
  int64_t t = 0;
  if (!Multiply(ticks, units_per_tick_, t)) throw DataError("--keyframes: a frame's time is beyond what can be placed");
  // Needs at least one key, which a successful ParseKeyframes gives. Past these two returns the
  // time lies strictly between the first and the last key, so the search below stops inside the
  // list.
  if (t <= keys_.front().at) return keys_.front().tag;
  if (t >= keys_.back().at) return keys_.back().tag;
  std::size_t k = 1;
  while (keys_[k].at <= t) ++k;
  const Key& a = keys_[k - 1];
  const Key& b = keys_[k];
  // tag = a + (b - a) (t - t_a) / (t_b - t_a), as one exact quotient.
  const int64_t span = b.at - a.at;
  int64_t num = 0, part = 0;
  // The keys' times strictly increase, so span is above 0. From tag 0 at 0 to tag 100 at 15000, a
  // time of 5005 gives 500500 / 15000, rounded to 33.
  if (!Multiply(a.tag, span, num) || !Multiply(b.tag - a.tag, t - a.at, part) ||
      __builtin_add_overflow(num, part, &num)) {
    throw DataError("--keyframes: the keys are too far apart on this stream's clock");
  }
  return static_cast<int16_t>(RoundedQuotient(num, span));
}
