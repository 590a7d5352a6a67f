#pragma once

#include <cstdint>

#include "cpu_level.h"
#include "pixel_yc.h"

// The direct step over a run of pixels, each given exactly what RotateChroma
// gives it. The forms differ only in speed.
using RotatePixelsFn = void (*)(PIXEL_YC* pixels, int32_t n, float angle);

// The plain form: RotateChroma, one pixel after another.
void RotatePixelsReference(PIXEL_YC* pixels, int32_t n, float angle);

// The form of a level this CPU runs: the plain loop at kReference, SSE2 and
// AVX2 kernels (core/x86/) above it.
RotatePixelsFn DirectStepFor(CpuLevel level);
