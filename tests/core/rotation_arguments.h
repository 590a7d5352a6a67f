#pragma once

// The arguments RotateChroma hands to atan2, sin and cos for one pair and
// angle, by the same steps, for checking those functions where pixels
// depend on them.

#include <cmath>
#include <cstdint>

#include "chroma_rotation.h"
#include "correctly_rounded_trig.h"

struct RotationArguments {
  double b, c;  // atan2(b, c)
  double a;     // sin(a), cos(a)
  double u, v;  // r sin a, r cos a before truncation
  bool has_length;
};

inline RotationArguments ArgumentsOf(int16_t cb, int16_t cr, float angle) {
  RotationArguments x{};
  x.b = cb;
  x.c = cr;
  const auto r = static_cast<int32_t>(std::sqrt(x.b * x.b + x.c * x.c));
  x.has_length = r > 0;
  if (!x.has_length) return x;
  double d = correctly_rounded::Atan2(x.b, x.c) * 180.0;
  d = d * kInvPi;
  d = d - static_cast<double>(angle);
  if (d > 360.0) {
    d = d + -360.0;
  } else if (d < 0.0) {
    d = d + 360.0;
  }
  x.a = d * kPi;
  x.a = x.a * kInv180;
  x.u = r * correctly_rounded::Sin(x.a);
  x.v = r * correctly_rounded::Cos(x.a);
  return x;
}

// Within eps of a whole number: where the last bit can move the truncation.
inline bool NearWhole(double w, double eps) { return std::fabs(w - std::nearbyint(w)) < eps; }
