#pragma once

#include <cstdint>

#include "core/chroma_rotation.h"

// RotateChroma as a turn of the pair. Its polar steps have a closed form: with
// rho = sqrt(cb^2 + cr^2) and r = floor(rho), the rebuilt pair is
//   cb' = (r / rho) (cb C - cr S),   cr' = (r / rho) (cr C + cb S),
// where C and S are the cosine and sine of one of three angles fixed by the
// setting: the angle itself in kPi radians, or that angle less or plus 360
// degrees (which with kPi is not a whole turn). Which of the three a pair takes
// is RotateChroma's one correction of the direction, decided here by a cross
// product of the pair with the setting's directions. So a pixel costs a square
// root, a division and a few products instead of atan2, sine and cosine.
//
// The two differ only by roundings, bounded in docs/rounding.md: a result is
// taken from the turn only where no whole number lies within kMarginPerLength
// times r of it and the correction is decided by more than kBandPerLength
// times rho; every other pair is taken from RotateChroma. So the output is
// RotateChroma's, bit for bit.

// One direction the correction is decided by: whether the pair's direction
// (atan2(cb, cr)) lies beyond psi.
struct TurnThreshold {
  enum Kind : uint8_t {
    kNever,   // psi lies past +pi: no direction is beyond it
    kAlways,  // psi lies before -pi: every direction is beyond it
    kAhead,   // 0 <= psi < pi: beyond it where cb >= 0 and the cross product is positive
    kBehind,  // -pi < psi < 0: beyond it where cb >= 0 or the cross product is positive
  };
  Kind kind;
  // cos psi and sin psi: the cross product is cb cos psi - cr sin psi.
  double cos_psi;
  double sin_psi;
};

// The pairs of one half-axis, (r, 0), (-r, 0), (0, r) or (0, -r) for r from
// 1 to 32768, at a setting where each turns to whole numbers in r:
// (cb_per_r r + cb_step, cr_per_r r + cr_step), saturated to 16 bits. On an
// axis the turn is one product a component, fl(r x) for a fixed x; at the
// quarter turns (angles 0, +-90, +-180) x lies just off -1, 0 or 1, too near
// for the single-precision turn to tell the side but far enough for the
// double-precision one, whose result this rule is for every r (docs/rounding.md).
struct AxisTurn {
  bool whole;  // false: the half-axis goes through the turn like any pair
  int8_t cb_per_r, cb_step, cr_per_r, cr_step;
};

// Everything the turn needs for one angle, made once per setting.
struct DirectTurn {
  float angle;
  // False where the angle lies beyond +-200 degrees, outside the bound's
  // reach: every pair is taken from RotateChroma.
  bool turns;
  // At angle 0 the pairs on the cr axis and on the positive cb axis come back
  // unchanged; the turn would give them whole numbers within the margin.
  bool keeps_axes;
  // Index 0: no correction; 1: +360 degrees (direction below the angle);
  // 2: -360 degrees (direction above the angle plus 360).
  double cos_turn[3];
  double sin_turn[3];
  TurnThreshold below;  // a pair beyond it does not take the +360 correction
  TurnThreshold above;  // a pair beyond it takes the -360 correction
  // The half-axes in the order +cb, -cb, +cr, -cr; at angle 0 the kept ones
  // among them. any_whole_axis: whether any is whole.
  AxisTurn axes[4];
  bool any_whole_axis;
};

// 2^-46 and 2^-48: twice the proven bounds (docs/rounding.md), for angles
// within +-200 degrees.
inline constexpr double kMarginPerLength = 1.0 / 70368744177664.0;
inline constexpr double kBandPerLength = 1.0 / 281474976710656.0;

DirectTurn DirectTurnFor(float angle);

// One pair through the turn: false, with *out untouched, where the turn cannot
// decide it. The plain form every SIMD form follows operation for operation.
bool TurnOfPair(int16_t cb, int16_t cr, const DirectTurn& turn, ChromaPair* out);

// The turn, or RotateChroma where it cannot decide.
inline ChromaPair TurnChroma(int16_t cb, int16_t cr, const DirectTurn& turn) {
  ChromaPair out;
  return TurnOfPair(cb, cr, turn, &out) ? out : RotateChroma(cb, cr, turn.angle);
}
