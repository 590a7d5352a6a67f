// The direct step on four pixels at a time in single precision, what it leaves
// eight at a time in double precision (four NEON registers of two), as the
// SSE2 form does: the same kernels (x86/turn_*.inc are written over a SIMD
// wrapper and hold nothing of x86's own) over NEON's wrappers. NEON is the
// ARM64 baseline: no flag, no check of the CPU.

#include "arm64/rotate_pixels.h"

#include <arm_neon.h>

#include <cstdint>

#include "chroma_rotation.h"
#include "direct_turn.h"
#include "pixel_yc.h"

// Everything below is private to this file and this instruction set.
namespace {
#include "arm64/simd_neon.inc"
#include "x86/simd_unrolled.inc"
#include "x86/turn_kernel.inc"
#include "arm64/simd_neon_float.inc"
#include "x86/turn_float_kernel.inc"
}  // namespace

void RotatePixelsNeon(PIXEL_YC* pixels, int32_t n, const DirectTurn& turn) {
  TurnFloatKernel<NeonFloat, TurnKernel<Unrolled<Neon, 4>>>::TurnPixels(pixels, n, turn);
}
