#pragma once

// The arguments RotateChroma hands to atan2, sin and cos for one pair and
// angle, by the same steps, for checking those functions where pixels
// depend on them.

#include <cmath>
#include <cstdint>

#include "core/chroma_rotation.h"
#include "core/correctly_rounded_trig.h"
#include "core/rotation_steps.h"

struct RotationArguments {
  double b, c;  // atan2(b, c)
  double a;     // sin(a), cos(a)
  double u, v;  // r sin a, r cos a before truncation
  bool has_length;
};

inline RotationArguments ArgumentsOf(int16_t cb, int16_t cr, float angle) {
  const RotationSteps steps =
      RotationStepsWith(cb, cr, angle, correctly_rounded::Atan2, correctly_rounded::Sin, correctly_rounded::Cos);
  return RotationArguments{static_cast<double>(cb), static_cast<double>(cr), steps.a, steps.u, steps.v,
                           steps.has_length};
}

// Within eps of a whole number: where the last bit can move the truncation.
inline bool NearWhole(double w, double eps) { return std::fabs(w - std::nearbyint(w)) < eps; }
