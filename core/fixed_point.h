#pragma once

// Unsigned fixed-point numbers of n 32-bit limbs for the slow, exact-enough
// stage of the trigonometry: limb[n-1] is the whole part, limb[i] weighs
// 2^(32 (i - n + 1)). Products go through uint64_t, since 32-bit targets have
// no 128-bit integers. Every operation that loses bits truncates, by less
// than one unit of the last limb (an "ulp" below); callers count those.

#include <bit>
#include <cstdint>

namespace fixed_point {

inline constexpr int kMaxLimbs = 48;

struct Fixed {
  int n;
  uint32_t limb[kMaxLimbs];
};

inline Fixed Zero(int n) {
  Fixed f;
  f.n = n;
  for (int i = 0; i < n; ++i) f.limb[i] = 0;
  return f;
}

inline Fixed FromWhole(uint32_t v, int n) {
  Fixed f = Zero(n);
  f.limb[n - 1] = v;
  return f;
}

inline bool IsZero(const Fixed& a) {
  for (int i = 0; i < a.n; ++i) {
    if (a.limb[i] != 0) return false;
  }
  return true;
}

// -1, 0, 1 as a <, ==, > b.
inline int Compare(const Fixed& a, const Fixed& b) {
  for (int i = a.n - 1; i >= 0; --i) {
    if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i] ? -1 : 1;
  }
  return 0;
}

// a += b; the sum must fit.
inline void AddTo(Fixed& a, const Fixed& b) {
  uint64_t carry = 0;
  for (int i = 0; i < a.n; ++i) {
    const uint64_t s = uint64_t{a.limb[i]} + b.limb[i] + carry;
    a.limb[i] = static_cast<uint32_t>(s);
    carry = s >> 32;
  }
}

// a -= b; requires a >= b.
inline void SubtractFrom(Fixed& a, const Fixed& b) {
  uint64_t borrow = 0;
  for (int i = 0; i < a.n; ++i) {
    const uint64_t d = uint64_t{a.limb[i]} - b.limb[i] - borrow;
    a.limb[i] = static_cast<uint32_t>(d);
    borrow = (d >> 32) != 0 ? 1 : 0;
  }
}

// a *= m, exact; the product must fit.
inline void MultiplyBy(Fixed& a, uint32_t m) {
  uint64_t carry = 0;
  for (int i = 0; i < a.n; ++i) {
    const uint64_t p = uint64_t{a.limb[i]} * m + carry;
    a.limb[i] = static_cast<uint32_t>(p);
    carry = p >> 32;
  }
}

// a /= d, truncated.
inline void DivideBy(Fixed& a, uint32_t d) {
  uint64_t rest = 0;
  for (int i = a.n - 1; i >= 0; --i) {
    const uint64_t cur = (rest << 32) | a.limb[i];
    a.limb[i] = static_cast<uint32_t>(cur / d);
    rest = cur % d;
  }
}

// a * b, truncated; the product must fit.
inline Fixed Multiply(const Fixed& a, const Fixed& b) {
  const int n = a.n;
  uint32_t full[2 * kMaxLimbs] = {};
  for (int i = 0; i < n; ++i) {
    uint64_t carry = 0;
    for (int j = 0; j < n; ++j) {
      const uint64_t p = uint64_t{a.limb[i]} * b.limb[j] + full[i + j] + carry;
      full[i + j] = static_cast<uint32_t>(p);
      carry = p >> 32;
    }
    full[i + n] = static_cast<uint32_t>(carry);
  }
  Fixed r;
  r.n = n;
  for (int k = 0; k < n; ++k) r.limb[k] = full[k + n - 1];
  return r;
}

// A finite double 0 <= v < 2^32, exactly where its bits reach that far,
// truncated below the last limb otherwise.
inline Fixed FromDouble(double v, int n) {
  Fixed f = Zero(n);
  const uint64_t bits = std::bit_cast<uint64_t>(v);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  if (biased == 0) return f;  // zero (subnormals do not occur here)
  const uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  // Bit b of the mantissa weighs 2^(biased - 1075 + b), which is bit
  // number biased - 1075 + b + 32 (n - 1) of the limbs.
  const int base = biased - 1075 + 32 * (n - 1);
  for (int b = 0; b <= 52; ++b) {
    const int g = base + b;
    if (g < 0 || ((mantissa >> b) & 1) == 0) continue;
    f.limb[g >> 5] |= uint32_t{1} << (g & 31);
  }
  return f;
}

inline int Bit(const Fixed& a, int g) { return g < 0 ? 0 : static_cast<int>((a.limb[g >> 5] >> (g & 31)) & 1); }

// The double nearest a (ties to even), a > 0 and of normal double range.
inline double NearestDouble(const Fixed& a) {
  int top = 32 * a.n - 1;
  while (top >= 0 && Bit(a, top) == 0) --top;
  if (top < 0) return 0.0;
  uint64_t mantissa = 0;
  for (int g = top; g > top - 53; --g) mantissa = (mantissa << 1) | static_cast<uint64_t>(Bit(a, g));
  const int round = Bit(a, top - 53);
  bool sticky = false;
  for (int g = top - 54; g >= 0 && !sticky; --g) sticky = Bit(a, g) != 0;
  if (round && (sticky || (mantissa & 1))) ++mantissa;  // 2^53 stays exact
  // mantissa weighs 2^(top - 52 - 32 (n - 1)); two steps keep each power normal.
  const int e = top - 52 - 32 * (a.n - 1);
  const int e1 = e / 2;
  const int e2 = e - e1;
  const double p1 = std::bit_cast<double>(static_cast<uint64_t>(1023 + e1) << 52);
  const double p2 = std::bit_cast<double>(static_cast<uint64_t>(1023 + e2) << 52);
  return static_cast<double>(mantissa) * p1 * p2;
}

}  // namespace fixed_point
