// The direct step on eight pixels at a time in single precision, what it
// leaves eight at a time in double precision (two AVX2 registers of four);
// compiled with -mavx2 and only called where the CPU has AVX2.

#include "x86/rotate_pixels.h"

#include <immintrin.h>

#include <cstdint>

#include "chroma_rotation.h"
#include "direct_turn.h"
#include "pixel_yc.h"

// Everything below is private to this file and this instruction set.
namespace {
#include "x86/turn_avx2.inc"
}  // namespace

void RotatePixelsAvx2(PIXEL_YC* pixels, int32_t n, const DirectTurn& turn) { TurnAvx2::TurnPixels(pixels, n, turn); }
