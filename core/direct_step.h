#pragma once

#include <cstdint>

#include "core/cpu_level.h"
#include "core/direct_turn.h"
#include "core/pixel_yc.h"

// The direct step over a run of pixels, each given exactly what RotateChroma
// gives it, through one setting's turn (direct_turn.h). The forms differ only
// in speed.
using RotatePixelsFn = void (*)(PIXEL_YC* pixels, int32_t n, const DirectTurn& turn);

// The plain form: TurnChroma, one pixel after another.
void RotatePixelsReference(PIXEL_YC* pixels, int32_t n, const DirectTurn& turn);

// The form of a level this CPU runs: the plain loop at kReference, above it
// the widest kernel at or below the level: SSE2 and AVX2 (core/x86/) on x86,
// NEON (core/arm64/) on ARM64.
RotatePixelsFn DirectStepFor(CpuLevel level);

// One setting's direct step at one CPU level: the turn is made once, here.
class DirectStep {
 public:
  DirectStep(float angle, CpuLevel level) : turn_(DirectTurnFor(angle)), form_(DirectStepFor(level)) {}
  void operator()(PIXEL_YC* pixels, int32_t n) const { form_(pixels, n, turn_); }
  float angle() const { return turn_.angle; }
  const DirectTurn& turn() const { return turn_; }
  // The level's kernel, for a caller that runs it inside a pass of its own.
  RotatePixelsFn form() const { return form_; }

 private:
  DirectTurn turn_;
  RotatePixelsFn form_;
};
