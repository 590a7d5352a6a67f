#pragma once

// Double-double arithmetic: a value carried as hi + lo, |lo| <= ulp(hi)/2,
// about 106 bits. Built from plain IEEE double operations only (no fused
// multiply-add: the code base compiles with -ffp-contract=off), so every build
// computes the same bits. Error-free steps are exact; the rounded ones below
// have a relative error under 2^-104, the figure the trigonometry's error
// bounds count with.

namespace double_double {

struct DD {
  double hi;
  double lo;
};

// a + b = s + e exactly, any a and b (Knuth).
constexpr inline DD TwoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  const double e = (a - (s - bb)) + (b - bb);
  return DD{s, e};
}

// a + b = s + e exactly, provided |a| >= |b| or a == 0 (Dekker).
constexpr inline DD FastTwoSum(double a, double b) {
  const double s = a + b;
  const double e = b - (s - a);
  return DD{s, e};
}

// a = hi + lo with hi of 26 bits and lo of 26 bits (Veltkamp); no overflow
// for the magnitudes used here (below 2^900).
constexpr inline DD Split(double a) {
  const double c = 134217729.0 * a;  // 2^27 + 1
  const double hi = c - (c - a);
  return DD{hi, a - hi};
}

// a * b = p + e exactly (Dekker), without fused multiply-add.
constexpr inline DD TwoProd(double a, double b) {
  const double p = a * b;
  const DD as = Split(a);
  const DD bs = Split(b);
  const double e = ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo;
  return DD{p, e};
}

// Sum, with both low parts carried (the accurate variant: error < 2^-104 of
// the result even under cancellation of the high parts).
constexpr inline DD Add(const DD& a, const DD& b) {
  DD s = TwoSum(a.hi, b.hi);
  const DD t = TwoSum(a.lo, b.lo);
  s.lo += t.hi;
  s = FastTwoSum(s.hi, s.lo);
  s.lo += t.lo;
  return FastTwoSum(s.hi, s.lo);
}

constexpr inline DD Add(const DD& a, double b) {
  DD s = TwoSum(a.hi, b);
  s.lo += a.lo;
  return FastTwoSum(s.hi, s.lo);
}

constexpr inline DD Neg(const DD& a) { return DD{-a.hi, -a.lo}; }

constexpr inline DD Mul(const DD& a, const DD& b) {
  DD p = TwoProd(a.hi, b.hi);
  p.lo += a.hi * b.lo + a.lo * b.hi;
  return FastTwoSum(p.hi, p.lo);
}

constexpr inline DD Mul(const DD& a, double b) {
  DD p = TwoProd(a.hi, b);
  p.lo += a.lo * b;
  return FastTwoSum(p.hi, p.lo);
}

// n / d for doubles n, d: the quotient rounded, then the exact remainder
// n - q d divided again; error < 2^-105 of the result.
constexpr inline DD Div(double n, double d) {
  const double q = n / d;
  const DD qd = TwoProd(q, d);
  const double r = (n - qd.hi) - qd.lo;
  return FastTwoSum(q, r / d);
}

}  // namespace double_double
