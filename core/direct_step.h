#pragma once

#include <cstdint>
#include <span>

#include "pixel_yc.h"

// The direct step over a run of pixels, each given exactly what RotateChroma
// gives it. Kernels differ only in speed.
using RotatePixelsFn = void (*)(PIXEL_YC* pixels, int32_t n, float angle);

struct DirectStepKernel {
  const char* name;
  RotatePixelsFn rotate_pixels;
};

// Every kernel this CPU can run, the plain RotateChroma loop first.
std::span<const DirectStepKernel> DirectStepKernels();

// The fastest of them.
const DirectStepKernel& FastestDirectStep();
