#pragma once

// The steps of RotateChroma over atan2, sin and cos given as arguments.
// RotateChroma takes the correctly rounded ones; the benchmark's C library
// baseline and the checks against MPFR take others, so that every chain
// compared is this one definition with only the functions swapped.

#include <cmath>
#include <cstdint>

#include "core/chroma_rotation.h"

// What the steps hand to and get from the three functions for one pair.
struct RotationSteps {
  bool has_length;  // false only for (0, 0): nothing else is computed
  double a;         // sin(a), cos(a), in radians
  double u, v;      // r sin a and r cos a, before truncation
};

template <class Atan2, class Sin, class Cos>
inline RotationSteps RotationStepsWith(int16_t cb, int16_t cr, float angle, Atan2 atan2, Sin sin, Cos cos) {
  const double b = cb;
  const double c = cr;
  const double n = b * b + c * c;
  const int32_t r = static_cast<int32_t>(std::sqrt(n));
  if (!(r > 0)) return RotationSteps{false, 0.0, b, c};

  const double t = atan2(b, c);
  double d = t * 180.0;
  d = d * kInvPi;
  d = d - static_cast<double>(angle);
  // One correction only: far angles leave d outside 0..360, and it is used as
  // it stands, since sin and cos take any argument.
  if (d > 360.0) {
    d = d + -360.0;
  } else if (d < 0.0) {
    d = d + 360.0;
  }
  double a = d * kPi;
  a = a * kInv180;
  return RotationSteps{true, a, r * sin(a), r * cos(a)};
}

// A component only leaves 16 bits when cb^2 + cr^2 >= 2^30; wrapping would flip
// its sign, so it takes the nearest limit.
inline int16_t TruncateToInt16(double w) {
  const auto value = static_cast<int32_t>(w);
  if (value > INT16_MAX) return INT16_MAX;
  if (value < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(value);
}

template <class Atan2, class Sin, class Cos>
inline ChromaPair RotateChromaWith(int16_t cb, int16_t cr, float angle, Atan2 atan2, Sin sin, Cos cos) {
  const RotationSteps steps = RotationStepsWith(cb, cr, angle, atan2, sin, cos);
  if (!steps.has_length) return ChromaPair{cb, cr};
  return ChromaPair{TruncateToInt16(steps.u), TruncateToInt16(steps.v)};
}
