// The direct step on eight pixels at a time in single precision, what it
// leaves eight at a time in double precision (two AVX2 registers of four);
// compiled with -mavx2 and only called where the CPU has AVX2.

#include "core/x86/rotate_pixels.h"

#include <cstdint>

#include "core/direct_turn.h"
#include "core/pixel_yc.h"
#include "core/x86/turn_avx2.h"

void RotatePixelsAvx2(PIXEL_YC* pixels, int32_t n, const DirectTurn& turn) {
  turn_avx2::TurnAvx2::TurnPixels(pixels, n, turn);
}
