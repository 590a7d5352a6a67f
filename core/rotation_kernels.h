#pragma once

#include "cpu_level.h"
#include "direct_step.h"
#include "table_hits.h"

// The core's fast forms at one CPU level, chosen together so that a forced
// level reaches every one of them.
struct RotationKernels {
  RotatePixelsFn direct_step;
  RotateRunOfHitsFn table_hits;
};

inline RotationKernels RotationKernelsFor(CpuLevel level) { return {DirectStepFor(level), TableHitsFor(level)}; }
