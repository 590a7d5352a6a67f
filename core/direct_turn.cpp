#include "core/direct_turn.h"

#include <cmath>

#include "core/correctly_rounded_trig.h"
#include "core/double_double.h"
#include "core/rotation_steps.h"

namespace {

using double_double::DD;

struct CosSin {
  double cos;
  double sin;
};

// cos and sin of hi + lo to within two units of the last place: the
// correctly rounded functions at hi, then the first-order term of lo.
CosSin CosSinOf(const DD& x) {
  const double c = correctly_rounded::Cos(x.hi);
  const double s = correctly_rounded::Sin(x.hi);
  return {c - s * x.lo, s + c * x.lo};
}

// RotateChroma's direction in degrees, before the angle is taken off.
double DegreesOf(double t) { return t * 180.0 * kInvPi; }
// pi rounded to double: the largest direction atan2 gives (at (0, -k)); every
// other one lies above its negative, since cb never reaches -0.
constexpr double kLargestDirection = 3.141592653589793;

// The direction (in radians, before the 180 kInvPi of RotateChroma's degrees)
// whose degrees are the given value: degrees / (180 kInvPi) in double-double.
DD DirectionOfDegrees(double degrees) {
  const DD scale = double_double::TwoProd(180.0, kInvPi);
  const double q = degrees / scale.hi;
  const DD back = double_double::TwoProd(q, scale.hi);
  const double rest = ((degrees - back.hi) - back.lo) - q * scale.lo;
  return double_double::FastTwoSum(q, rest / scale.hi);
}

// The threshold at direction psi whose degrees are `degrees`; `beyond_all`
// and `beyond_none` say how RotateChroma's own test decides at the two ends
// of the directions, where it is constant.
TurnThreshold ThresholdAt(double degrees, bool beyond_all, bool beyond_none, bool* turns) {
  if (beyond_all) return {TurnThreshold::kAlways, 0.0, 0.0};
  if (beyond_none) return {TurnThreshold::kNever, 0.0, 0.0};
  const DD psi = DirectionOfDegrees(degrees);
  // Between the ends, psi lies within -pi..pi; a rounding that put it on
  // either end would leave the half-plane tests without their ground.
  if (!(std::fabs(psi.hi) < kLargestDirection)) *turns = false;
  const CosSin cs = CosSinOf(psi);
  return {psi.hi >= 0.0 ? TurnThreshold::kAhead : TurnThreshold::kBehind, cs.cos, cs.sin};
}

// Whether the pair's direction lies beyond the threshold; *unsure where the
// cross product is too small for its sign to be trusted.
bool Beyond(const TurnThreshold& threshold, double b, double c, double band, bool* unsure) {
  switch (threshold.kind) {
    case TurnThreshold::kNever: return false;
    case TurnThreshold::kAlways: return true;
    default: break;
  }
  const double cross = b * threshold.cos_psi - c * threshold.sin_psi;
  if (std::fabs(cross) < band) *unsure = true;
  if (threshold.kind == TurnThreshold::kAhead) return cross > 0.0 && b >= 0.0;
  return cross > 0.0 || b >= 0.0;
}

// Whether truncating x toward zero could come out otherwise for a value
// within margin of it: a whole number other than 0 lies that near.
bool NearWhole(double x, double margin) {
  const double f = std::fabs(x - std::trunc(x));
  return (f < margin && std::fabs(x) >= 1.0) || f > 1.0 - margin;
}

// The correction the turn takes for every pair of the half-axis through the
// unit pair (b, c), or -1 where it cannot say for all of them. For (r b, r c)
// the cross product is fl(r x) with x the unit pair's (exact: one term is
// zero), whose sign is x's and which clears the band r kBandPerLength for
// every r where |x| >= 2 kBandPerLength.
int AxisCorrection(const DirectTurn& turn, double b, double c) {
  bool unsure = false;
  const bool above = Beyond(turn.above, b, c, 2.0 * kBandPerLength, &unsure);
  const bool below = !Beyond(turn.below, b, c, 2.0 * kBandPerLength, &unsure);
  if (unsure) return -1;
  return above ? 2 : below ? 1 : 0;
}

// Whether trunc(fl(r x)) is m r + step for every r from 1 to 32768, with m
// the whole number nearest x, and the turn's margin test passes it: x lies
// within 2^-16 of m (so r |x - m| < 1/2), and for m != 0 farther from it
// than the margin and the product's rounding (below r 2^-52) together, which
// also fixes the side.
bool WholeInR(double x, int8_t* per_r, int8_t* step) {
  const double m = std::round(x);
  const double e = x - m;  // exact: m is 0 or within a factor two of x
  if (!(std::fabs(m) <= 1.0 && std::fabs(e) < 0x1p-16)) return false;
  *per_r = static_cast<int8_t>(m);
  *step = 0;
  if (m == 0.0) return true;
  if (!(std::fabs(e) > kMarginPerLength + 0x1p-52)) return false;
  if ((e > 0.0) != (m > 0.0)) *step = static_cast<int8_t>(-m);  // |r x| < r: toward zero to r - 1
  return true;
}

// The rule of one half-axis: the turn's u = fl(q (b C - c S)) and
// v = fl(q (c C + b S)) with q = 1 (rho = r exactly), each one product.
AxisTurn AxisTurnOf(const DirectTurn& turn, double b, double c) {
  AxisTurn axis{};
  const int k = AxisCorrection(turn, b, c);
  if (k < 0) return axis;
  const double x_cb = b * turn.cos_turn[k] - c * turn.sin_turn[k];
  const double x_cr = c * turn.cos_turn[k] + b * turn.sin_turn[k];
  axis.whole = WholeInR(x_cb, &axis.cb_per_r, &axis.cb_step) && WholeInR(x_cr, &axis.cr_per_r, &axis.cr_step);
  return axis;
}

}  // namespace

DirectTurn DirectTurnFor(float angle) {
  DirectTurn turn{};
  turn.angle = angle;
  const double a = angle;
  turn.turns = std::fabs(a) <= 200.0;
  turn.keeps_axes = a == 0.0;
  if (!turn.turns) return turn;

  // The three angles in radians: (angle - correction) kPi / 180.
  const double corrections[3] = {0.0, 360.0, -360.0};
  for (int k = 0; k < 3; ++k) {
    const DD phi = double_double::Mul(double_double::TwoProd(a - corrections[k], kPi), kInv180);
    const CosSin cs = CosSinOf(phi);
    turn.cos_turn[k] = cs.cos;
    turn.sin_turn[k] = cs.sin;
  }

  // RotateChroma's d is the direction's degrees less the angle. It takes +360
  // where d < 0, -360 where d > 360: constant over all directions when the
  // largest and smallest degrees already decide it.
  const double most = DegreesOf(kLargestDirection);
  const double least = DegreesOf(-kLargestDirection);
  turn.below = ThresholdAt(a, least - a >= 0.0, most - a < 0.0, &turn.turns);
  turn.above = ThresholdAt(a + 360.0, least - a > 360.0, !(most - a > 360.0), &turn.turns);
  if (!turn.turns) return turn;

  const double unit[4][2] = {{1.0, 0.0}, {-1.0, 0.0}, {0.0, 1.0}, {0.0, -1.0}};
  for (int k = 0; k < 4; ++k) {
    // At angle 0 RotateChroma gives the cr axis and the positive cb axis back.
    const bool kept = turn.keeps_axes && k != 1;
    turn.axes[k] = kept ? AxisTurn{true, static_cast<int8_t>(unit[k][0]), 0, static_cast<int8_t>(unit[k][1]), 0}
                        : AxisTurnOf(turn, unit[k][0], unit[k][1]);
    turn.any_whole_axis = turn.any_whole_axis || turn.axes[k].whole;
  }
  return turn;
}

bool TurnOfPair(int16_t cb, int16_t cr, const DirectTurn& turn, ChromaPair* out) {
  if (!turn.turns) return false;
  const double b = cb;
  const double c = cr;
  const double rho = std::sqrt(b * b + c * c);
  const double r = static_cast<int32_t>(rho);
  if (turn.keeps_axes && (cb == 0 || (cr == 0 && cb > 0))) {
    *out = ChromaPair{cb, cr};
    return true;
  }

  const double band = rho * kBandPerLength;
  bool unsure = false;
  const bool above = Beyond(turn.above, b, c, band, &unsure);
  const bool below = !Beyond(turn.below, b, c, band, &unsure);
  const int k = above ? 2 : below ? 1 : 0;
  // (0, 0) has r = 0 and comes out (0, 0) through q = 0.
  const double q = r / std::fmax(rho, 1.0);
  const double u = q * (b * turn.cos_turn[k] - c * turn.sin_turn[k]);
  const double v = q * (c * turn.cos_turn[k] + b * turn.sin_turn[k]);
  const double margin = r * kMarginPerLength;
  if (unsure || NearWhole(u, margin) || NearWhole(v, margin)) return false;
  *out = ChromaPair{TruncateToInt16(u), TruncateToInt16(v)};
  return true;
}
