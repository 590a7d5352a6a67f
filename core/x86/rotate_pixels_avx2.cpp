// The direct step, eight pixels at a time (two AVX2 registers of four);
// compiled with -mavx2 and only called where the CPU has AVX2.

#include "x86/rotate_pixels.h"

#include <immintrin.h>

#include <cstdint>

#include "chroma_rotation.h"
#include "direct_turn.h"
#include "pixel_yc.h"

// Everything below is private to this file and this instruction set.
namespace {
#include "x86/simd_avx2.inc"
#include "x86/simd_unrolled.inc"
#include "x86/turn_kernel.inc"
}  // namespace

void RotatePixelsAvx2(PIXEL_YC* pixels, int32_t n, const DirectTurn& turn) {
  TurnKernel<Unrolled<Avx2, 2>>::TurnPixels(pixels, n, turn);
}
