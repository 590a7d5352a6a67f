// The RGBA forms for AVX2, the rows and the whole path (compiled with
// -mavx2, called only where the CPU has it).
#include "rgba/x86/rgba_rows_x86.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cstdint>

#include "core/direct_turn.h"
#include "core/pixel_yc.h"
#include "rgba/rgba_pixel_to_rgba.h"
#include "rgba/rgba_yc.h"
#include "core/x86/turn_avx2.h"

namespace {
#include "rgba/x86/rgba_simd_avx2.inc"
#include "rgba/x86/rgba_rows_kernel.inc"
#include "rgba/x86/rgba_turn_kernel.inc"
}  // namespace

void RgbaRowToYcAvx2(const uint8_t* rgba, PIXEL_YC* yc, int32_t n) { RgbaRowsKernel<Avx2Rows>::ToYc(rgba, yc, n); }
void YcRowToRgbaAvx2(const PIXEL_YC* yc, const uint8_t* alpha_from, uint8_t* rgba, int32_t n) {
  RgbaRowsKernel<Avx2Rows>::ToRgba(yc, alpha_from, rgba, n);
}
void CorrectRgbaAvx2(const uint8_t* in, uint8_t* out, int32_t n, const DirectTurn& turn) {
  RgbaTurnKernel<Avx2Rows, turn_avx2::TurnAvx2>::Correct(in, out, n, turn);
}
