#pragma once

#include <cstdint>

struct ChromaPair {
  int16_t cb;
  int16_t cr;
};

// The filter's own value of pi; it shows in the output, so it is not M_PI.
inline constexpr double kPi = 3.141592;
inline constexpr double kInvPi = 1.0 / kPi;
inline constexpr double kInv180 = 1.0 / 180.0;

// Turns (cb, cr) by angle degrees in polar form: whole-number length, new
// direction, each component truncated toward zero and kept within 16 bits.
// The definition every faster path is measured against.
ChromaPair RotateChroma(int16_t cb, int16_t cr, float angle);
