// The fast stage: double-double evaluations whose relative error is below
// 2^-90, and the rounding test that tells whether that decides the double.
//
// Error accounting, in units of 2^-104 of the value at hand (each rounded
// double-double operation costs at most about one, double_double.h):
// - atan2: w = (64p - kq) / (64q + kp) is a quotient of exact integers (1);
//   atan w = w (1 - w^2/3 + w^4/5 ...) with |w| <= 2^-7, the terms from w^6 on
//   in plain double, which costs 2^-45 * 2^-52 = 2^-97 of w, the series cut
//   after w^14 another 2^-116; about eight more operations in double-double.
//   Adding atan(k/64) (|atan w| <= atan(k/64) / 2 for k >= 1) and turning by
//   pi/2 or pi (the result is then at least pi/4 against at most pi/4 taken
//   away) each at most triple what was there. Altogether under 2^-93.
// - sin, cos: a - j pi/2 with pi/2 in four limbs of 46 bits (184 bits): the
//   first product and difference are exact, the rest is double-double; the
//   limbs cut off leave 41 * 2^-198 absolute. No double with |a| <= 64 lies
//   closer than 2^-60.4 to a nonzero multiple of pi/2 (checked over all of
//   them with MPFR: the two doubles around each multiple), so the reduced x
//   is within 2^-103 of its own size. Taylor polynomials on |x| <= pi/4 in
//   double-double, the terms below 2^-45 of the sum in plain double (2^-97),
//   cut where the next term is below 2^-106; about fifteen operations.
//   Altogether under 2^-96.

#include <bit>
#include <cstdint>

#include "core/atan_table.h"
#include "core/correctly_rounded_trig.h"
#include "core/double_double.h"

namespace correctly_rounded {
namespace {

using double_double::Add;
using double_double::DD;
using double_double::Mul;

constexpr DD kPiDD = {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};
constexpr DD kHalfPiDD = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// pi/2 = kHalfPiLimb[0] + ... + kHalfPiLimb[3] + under 2^-197; each limb has
// at most 46 bits, so j * limb is exact for j < 2^7.
constexpr double kHalfPiLimb[4] = {0x1.921fb54442dp+0, 0x1.8469898cc518p-48, -0x1.fc8f8cbb5bf8p-97,
                                   0x1.3822299f31dp-145};

// The test's width: twice the proven bound, so that rounding lo +- eps itself
// cannot narrow it below the bound.
constexpr double kRelativeBound = 0x1p-89;

bool SignBit(double v) { return (std::bit_cast<uint64_t>(v) >> 63) != 0; }

// The double nearest hi + lo if every value within eps of it has that same
// nearest double: nearest-rounding is monotone, so the two ends decide.
bool Decide(const DD& v, double* result) {
  const double eps = (v.hi < 0 ? -v.hi : v.hi) * kRelativeBound;
  const double below = v.hi + (v.lo - eps);
  const double above = v.hi + (v.lo + eps);
  if (below != above) return false;
  *result = below;
  return true;
}

// Coefficient 1/n in double-double, n a small whole number.
constexpr DD Reciprocal(double n) { return double_double::Div(1.0, n); }

// atan w for |w| <= 2^-7 (a little more where k was rounded near a half).
DD AtanSmall(const DD& w) {
  const DD w2 = Mul(w, w);
  const double s = w2.hi;
  // -1/7 + s (1/9 + s (-1/11 + s (1/13 - s/15))): below 2^-44 of w after the factor w^6.
  const double tail = -1.0 / 7.0 + s * (1.0 / 9.0 + s * (-1.0 / 11.0 + s * (1.0 / 13.0 + s * (-1.0 / 15.0))));
  static constexpr DD kFifth = Reciprocal(5.0);
  static constexpr DD kMinusThird = {-Reciprocal(3.0).hi, -Reciprocal(3.0).lo};
  DD p = Add(Mul(w2, tail), kFifth);
  p = Add(Mul(w2, p), kMinusThird);
  p = Add(Mul(w2, p), 1.0);
  return Mul(w, p);
}

// sin x and cos x for |x| <= pi/4 (and a hair more), x in double-double.
DD SinReduced(const DD& x, const DD& x2) {
  const double s = x2.hi;
  // Terms x^14/15! .. x^26/27!, in double: below 2^-44 of x.
  double tail = -1.0 / 10888869450418352160768000000.0;  // -1/27!
  tail = tail * s + 1.0 / 15511210043330985984000000.0;  // 1/25!
  tail = tail * s - 1.0 / 25852016738884976640000.0;     // -1/23!
  tail = tail * s + 1.0 / 51090942171709440000.0;        // 1/21!
  tail = tail * s - 1.0 / 121645100408832000.0;          // -1/19!
  tail = tail * s + 1.0 / 355687428096000.0;             // 1/17!
  tail = tail * s - 1.0 / 1307674368000.0;               // -1/15!
  // 1/13! .. 1/3! in double-double, signs alternating.
  static constexpr DD kCoef[6] = {Reciprocal(6227020800.0), Reciprocal(39916800.0), Reciprocal(362880.0),
                                  Reciprocal(5040.0),       Reciprocal(120.0),      Reciprocal(6.0)};
  DD p = Mul(x2, tail);
  for (int i = 0; i < 6; ++i) {
    const DD c = (i % 2 == 0) ? kCoef[i] : double_double::Neg(kCoef[i]);
    p = Mul(x2, Add(p, c));
  }
  return Mul(x, Add(p, 1.0));
}

DD CosReduced(const DD& x2) {
  const double s = x2.hi;
  // Terms x^16/16! .. x^26/26!, in double: below 2^-49.
  double tail = -1.0 / 403291461126605635584000000.0;  // -1/26!
  tail = tail * s + 1.0 / 620448401733239439360000.0;  // 1/24!
  tail = tail * s - 1.0 / 1124000727777607680000.0;    // -1/22!
  tail = tail * s + 1.0 / 2432902008176640000.0;       // 1/20!
  tail = tail * s - 1.0 / 6402373705728000.0;          // -1/18!
  tail = tail * s + 1.0 / 20922789888000.0;            // 1/16!
  // 1/14! .. 1/2! in double-double, signs alternating from -1/14!.
  static constexpr DD kCoef[7] = {
      Reciprocal(87178291200.0), Reciprocal(479001600.0), Reciprocal(3628800.0), Reciprocal(40320.0),
      Reciprocal(720.0),         Reciprocal(24.0),        Reciprocal(2.0)};
  DD p = Mul(x2, tail);
  for (int i = 0; i < 7; ++i) {
    const DD c = (i % 2 == 0) ? double_double::Neg(kCoef[i]) : kCoef[i];
    p = Mul(x2, Add(p, c));
  }
  return Add(p, 1.0);
}

// |a| = j pi/2 + x, j whole, |x| <= pi/4 (up to a rounding of j near the
// middle, which the polynomials tolerate).
struct Reduced {
  int quadrant;  // j mod 4
  DD x;
};

Reduced Reduce(double abs_a) {
  const int j = static_cast<int>(abs_a * kTwoOverPi + 0.5);
  const double dj = j;
  // Exact: both are multiples of 2^-53 or finer and differ by less than 1
  // (for j = 0 it is a itself).
  const double r = abs_a - dj * kHalfPiLimb[0];
  DD x = double_double::TwoSum(r, -(dj * kHalfPiLimb[1]));
  x = Add(x, -(dj * kHalfPiLimb[2]));
  x = Add(x, -(dj * kHalfPiLimb[3]));
  return Reduced{j & 3, x};
}

// sin(a) (want_sin) or cos(a), before the rounding test.
DD SinOrCos(double a, bool want_sin) {
  const bool negative = a < 0;
  const Reduced red = Reduce(negative ? -a : a);
  const DD x2 = Mul(red.x, red.x);
  // sin(j pi/2 + x) and cos(j pi/2 + x) by quadrant.
  const int q = want_sin ? red.quadrant : (red.quadrant + 1) & 3;
  DD v = (q & 1) ? CosReduced(x2) : SinReduced(red.x, x2);
  if (q & 2) v = double_double::Neg(v);
  if (want_sin && negative) v = double_double::Neg(v);
  return v;
}

}  // namespace

DD FastAtan2Value(double y, double x) {
  const bool y_negative = SignBit(y);
  const double ay = y_negative ? -y : y;
  const double ax = x < 0 ? -x : x;
  // atan(p/q), 0 < p <= q, from atan(k/64) with k/64 nearest p/q:
  // atan(p/q) = atan(k/64) + atan w, w = (64p - kq) / (64q + kp), all exact.
  const bool steep = ay > ax;
  const double p = steep ? ax : ay;
  const double q = steep ? ay : ax;
  const int k = static_cast<int>(64.0 * p / q + 0.5);
  const double dk = k;
  const DD w = double_double::Div(64.0 * p - dk * q, 64.0 * q + dk * p);
  DD t = AtanSmall(w);
  if (k != 0) t = Add(kAtanOfSixtyFourths[k], t);
  // The octant: atan2 = t, pi/2 -+ t or pi - t; none of these cancels.
  if (steep) {
    t = Add(kHalfPiDD, x < 0 ? t : double_double::Neg(t));
  } else if (x < 0) {
    t = Add(kPiDD, double_double::Neg(t));
  }
  return y_negative ? double_double::Neg(t) : t;
}

bool FastAtan2(double y, double x, double* result) {
  const bool y_negative = SignBit(y);
  // The axes: exact answers (0, pi and pi/2 rounded), the sign following y.
  if (y == 0) {
    *result = SignBit(x) ? (y_negative ? -kPiDD.hi : kPiDD.hi) : y;
    return true;
  }
  if (x == 0) {
    *result = y_negative ? -kHalfPiDD.hi : kHalfPiDD.hi;
    return true;
  }
  return Decide(FastAtan2Value(y, x), result);
}

DD FastSinValue(double a) { return SinOrCos(a, true); }
DD FastCosValue(double a) { return SinOrCos(a, false); }

bool FastSin(double a, double* result) {
  if (a == 0) {
    *result = a;
    return true;
  }
  return Decide(SinOrCos(a, true), result);
}

bool FastCos(double a, double* result) { return Decide(SinOrCos(a, false), result); }

}  // namespace correctly_rounded
