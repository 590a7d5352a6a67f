#pragma once
// The direct step's SSE2 form as a type, TurnSse2: four pixels at a time in
// single precision, what it leaves eight at a time in double precision (four
// SSE2 registers of two). RotatePixelsSse2 runs it over a run of pixels; a
// kernel of another layer that has the pixels' (cb, cr) in its own registers
// (the RGBA layer's one pass) turns them here without a trip through memory.
//
// What a caller may use (core/simd/turn_float_kernel.inc, TurnFloatKernel):
// kLanes; Setting, made once per call from the DirectTurn; WithShape(turn, fn),
// which calls fn with the setting's shape or returns false where every pixel
// goes to the exact turn; Turn(pairs, setting, shape), the kLanes pairs of
// `pairs` (cb in each 32-bit lane's low half, cr in its high half) turned in
// place, returning the mask of lanes it left; Memo, and TurnPixels(pixels, n,
// turn[, memo]), the whole step on a run of pixels, for the lanes left.
//
// Everything here has internal linkage (the unnamed namespace inside
// turn_sse2): each file that includes it compiles its own copy with its own
// flags, and no inline code is shared between files of different instruction
// sets. Include it only in files compiled for SSE2 (every x86 file).
#include <emmintrin.h>

#include <cstdint>

#include "core/chroma_rotation.h"
#include "core/direct_turn.h"
#include "core/pixel_yc.h"

namespace turn_sse2 {
namespace {
#include "core/x86/simd_sse2.inc"
#include "core/simd/simd_unrolled.inc"
#include "core/simd/turn_kernel.inc"
#include "core/x86/simd_sse2_float.inc"
#include "core/simd/turn_float_kernel.inc"

using TurnSse2 = TurnFloatKernel<Sse2Float, TurnKernel<Unrolled<Sse2, 4>>>;
}  // namespace
}  // namespace turn_sse2
