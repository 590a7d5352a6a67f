// The row conversions for AVX2 (compiled with -mavx2, called only where the CPU has it).
#include "x86/rgba_rows_x86.h"

#include <immintrin.h>

#include <bit>
#include <cstdint>

#include "pixel_yc.h"
#include "rgba_yc_rows.h"

namespace {
#include "x86/rgba_simd_avx2.inc"
#include "x86/rgba_rows_kernel.inc"
}  // namespace

void RgbaRowToYcAvx2(const uint8_t* rgba, PIXEL_YC* yc, int32_t n) { RgbaRowsKernel<Avx2Rows>::ToYc(rgba, yc, n); }
void YcRowToRgbaAvx2(const PIXEL_YC* yc, const uint8_t* alpha_from, uint8_t* rgba, int32_t n) {
  RgbaRowsKernel<Avx2Rows>::ToRgba(yc, alpha_from, rgba, n);
}
