#pragma once
// The direct step's NEON form as a type, TurnNeon: four pixels at a time in
// single precision, what it leaves eight at a time in double precision (four
// NEON registers of two), as the SSE2 form does: the same kernels
// (core/simd/) over NEON's wrappers. RotatePixelsNeon runs it over a run of
// pixels; what a caller may use is said in x86/turn_sse2.h.
//
// Everything here has internal linkage (the unnamed namespace inside
// turn_neon): each file that includes it compiles its own copy. NEON is the
// ARM64 baseline: no flag.
#include <arm_neon.h>

#include <cstdint>

#include "core/chroma_rotation.h"
#include "core/direct_turn.h"
#include "core/pixel_yc.h"

namespace turn_neon {
namespace {
#include "core/arm64/simd_neon.inc"
#include "core/simd/simd_unrolled.inc"
#include "core/simd/turn_kernel.inc"
#include "core/arm64/simd_neon_float.inc"
#include "core/simd/turn_float_kernel.inc"

using TurnNeon = TurnFloatKernel<NeonFloat, TurnKernel<Unrolled<Neon, 4>>>;
}  // namespace
}  // namespace turn_neon
