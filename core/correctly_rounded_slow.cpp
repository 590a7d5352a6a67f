// The slow stage: the same functions in fixed point of n 32-bit limbs, n
// raised until the rounding is decided. Only arguments whose fast result
// lies within 2^-89 of the middle between two doubles come here.
//
// Every value is computed with an error below kErrorUlps units of its last
// limb: each truncating step costs less than one unit, and the counts stay
// far below 2^24 (under 1,600 series terms of four steps each, errors of a
// term carried into the next scaled by at most 1; pi from two series times at
// most 16; j pi/2 at most 41 times that). A result is decided when the value
// less and plus that error round to the same double.

#include <bit>
#include <cstdint>

#include "core/correctly_rounded_trig.h"
#include "core/fixed_point.h"

namespace correctly_rounded {
namespace {

using fixed_point::Fixed;

constexpr uint32_t kErrorUlps = uint32_t{1} << 24;
constexpr int kFirstLimbs = 6;  // 160 bits after the point
constexpr int kLimbStep = 4;

bool SignBit(double v) { return (std::bit_cast<uint64_t>(v) >> 63) != 0; }

// atan(u/v) for whole numbers 0 <= u <= v, u^2 + v^2 < 2^32, by Euler's series
// atan(u/v) = uv/(u^2+v^2) * sum_n (2n)!!/(2n+1)!! (u^2/(u^2+v^2))^n; for
// u <= v every term at most halves the one before.
Fixed AtanOfRatio(uint32_t u, uint32_t v, int n) {
  Fixed sum = fixed_point::Zero(n);
  if (u == 0) return sum;
  const uint32_t u2 = u * u;
  const uint32_t norm = u2 + v * v;
  Fixed term = fixed_point::FromWhole(1, n);
  for (uint32_t k = 1; !fixed_point::IsZero(term); ++k) {
    fixed_point::AddTo(sum, term);
    fixed_point::MultiplyBy(term, u2);
    fixed_point::DivideBy(term, norm);
    fixed_point::MultiplyBy(term, 2 * k);
    fixed_point::DivideBy(term, 2 * k + 1);
  }
  fixed_point::MultiplyBy(sum, u * v);
  fixed_point::DivideBy(sum, norm);
  return sum;
}

// pi = 16 atan(1/5) - 4 atan(1/239) (Machin).
Fixed Pi(int n) {
  Fixed pi = AtanOfRatio(1, 5, n);
  fixed_point::MultiplyBy(pi, 16);
  Fixed small = AtanOfRatio(1, 239, n);
  fixed_point::MultiplyBy(small, 4);
  fixed_point::SubtractFrom(pi, small);
  return pi;
}

// The double nearest v if v -+ kErrorUlps round alike; false otherwise.
bool Decide(const Fixed& v, bool negative, double* result) {
  Fixed err = fixed_point::Zero(v.n);
  err.limb[0] = kErrorUlps;
  if (fixed_point::Compare(v, err) <= 0) return false;
  Fixed low = v;
  fixed_point::SubtractFrom(low, err);
  Fixed high = v;
  fixed_point::AddTo(high, err);
  const double a = fixed_point::NearestDouble(low);
  if (a != fixed_point::NearestDouble(high)) return false;
  *result = negative ? -a : a;
  return true;
}

bool Atan2WithLimbs(double y, double x, int n, double* result) {
  const bool y_negative = SignBit(y);
  const double ay = y_negative ? -y : y;
  const double ax = x < 0 ? -x : x;
  const bool steep = ay > ax;
  const auto p = static_cast<uint32_t>(steep ? ax : ay);
  const auto q = static_cast<uint32_t>(steep ? ay : ax);
  Fixed t = AtanOfRatio(p, q, n);
  if (steep || x < 0) {
    Fixed turn = Pi(n);
    if (steep) fixed_point::DivideBy(turn, 2);
    if (steep && x < 0) {
      fixed_point::AddTo(turn, t);
    } else {
      fixed_point::SubtractFrom(turn, t);
    }
    t = turn;
  }
  return Decide(t, y_negative, result);
}

// sin x and cos x for 0 <= x < 1 by their Taylor series, positive and
// negative terms summed apart.
Fixed SinOrCosSeries(const Fixed& x, bool want_sin) {
  const int n = x.n;
  const Fixed x2 = fixed_point::Multiply(x, x);
  Fixed plus = fixed_point::Zero(n);
  Fixed minus = fixed_point::Zero(n);
  Fixed term = want_sin ? x : fixed_point::FromWhole(1, n);
  uint32_t k = want_sin ? 1 : 0;  // term = x^k / k!
  for (bool positive = true; !fixed_point::IsZero(term); positive = !positive) {
    fixed_point::AddTo(positive ? plus : minus, term);
    term = fixed_point::Multiply(term, x2);
    fixed_point::DivideBy(term, (k + 1) * (k + 2));
    k += 2;
  }
  fixed_point::SubtractFrom(plus, minus);
  return plus;
}

bool SinOrCosWithLimbs(double a, bool want_sin, int n, double* result) {
  const bool a_negative = a < 0;
  const double abs_a = a_negative ? -a : a;
  // The same quadrant as the fast stage; any nearby one would do.
  const int j = static_cast<int>(abs_a * 0x1.45f306dc9c883p-1 + 0.5);
  const Fixed fa = fixed_point::FromDouble(abs_a, n);
  Fixed turn = Pi(n);
  fixed_point::MultiplyBy(turn, static_cast<uint32_t>(j));
  fixed_point::DivideBy(turn, 2);
  // |a| = j pi/2 + s x with x >= 0.
  bool s_negative = fixed_point::Compare(fa, turn) < 0;
  Fixed x = s_negative ? turn : fa;
  fixed_point::SubtractFrom(x, s_negative ? fa : turn);
  // sin(j pi/2 + y) = sin y, cos y, -sin y, -cos y for j mod 4 = 0..3, and
  // cos(j pi/2 + y) = sin((j + 1) pi/2 + y).
  const int q = (want_sin ? j : j + 1) & 3;
  const bool use_sin = (q & 1) == 0;
  bool negative = (q & 2) != 0;
  if (use_sin && s_negative) negative = !negative;  // sin(-x) = -sin x
  if (want_sin && a_negative) negative = !negative;
  return Decide(SinOrCosSeries(x, use_sin), negative, result);
}

}  // namespace

// Should the precision ever run out undecided (the proof says it cannot in
// the domain), the answer falls back to the fast stage's nearest double: one
// ulp at worst, never a wild value.
double SlowAtan2(double y, double x) {
  // On an axis the answer is exact (0, pi/2 or pi rounded), as the fast stage gives it.
  if (y == 0 || x == 0) {
    double exact = 0.0;
    FastAtan2(y, x, &exact);
    return exact;
  }
  double result = FastAtan2Value(y, x).hi;
  for (int n = kFirstLimbs; n <= fixed_point::kMaxLimbs; n += kLimbStep) {
    if (Atan2WithLimbs(y, x, n, &result)) return result;
  }
  return result;
}

double SlowSin(double a) {
  if (a == 0) return a;
  double result = FastSinValue(a).hi;
  for (int n = kFirstLimbs; n <= fixed_point::kMaxLimbs; n += kLimbStep) {
    if (SinOrCosWithLimbs(a, true, n, &result)) return result;
  }
  return result;
}

double SlowCos(double a) {
  double result = FastCosValue(a).hi;
  for (int n = kFirstLimbs; n <= fixed_point::kMaxLimbs; n += kLimbStep) {
    if (SinOrCosWithLimbs(a, false, n, &result)) return result;
  }
  return result;
}

}  // namespace correctly_rounded
