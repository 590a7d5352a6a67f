#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "pixel_yc.h"

// The direct step over a run of pixels, each given exactly what RotateChroma
// gives it. Kernels differ only in speed.
using RotatePixelsFn = void (*)(PIXEL_YC* pixels, int32_t n, float angle);

struct DirectStepKernel {
  const char* name;
  RotatePixelsFn rotate_pixels;
};

// Every kernel this CPU can run, the plain RotateChroma loop ("reference")
// first and the fastest last.
std::span<const DirectStepKernel> DirectStepKernels();

const DirectStepKernel& FastestDirectStep();

// The kernel of that name, or null when there is none or this CPU cannot run it.
const DirectStepKernel* DirectStepNamed(std::string_view name);

// The kernel QUENLOR_CPU names (reference, sse2, avx2), or the fastest when it
// is unset or empty, so that tests and benchmarks can run each one. Null, with
// the reason in *error, for a name that is unknown or not on this CPU.
const DirectStepKernel* DirectStepFromEnvironment(std::string* error);
