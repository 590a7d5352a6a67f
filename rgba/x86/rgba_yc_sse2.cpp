// The RGBA forms for SSE2, the x86 baseline: the rows and the whole path.
#include "rgba/x86/rgba_rows_x86.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cstdint>

#include "core/direct_turn.h"
#include "core/pixel_yc.h"
#include "rgba/rgba_pixel_to_rgba.h"
#include "rgba/rgba_yc.h"
#include "core/x86/turn_sse2.h"

namespace {
#include "rgba/x86/rgba_simd_sse2.inc"
#include "rgba/x86/rgba_rows_kernel.inc"
#include "rgba/x86/rgba_turn_kernel.inc"
}  // namespace

// The kernel templates are included inside this file's unnamed namespace, so these instantiations
// stay apart from those of the AVX2 file.
void RgbaRowToYcSse2(const uint8_t* rgba, PIXEL_YC* yc, int32_t n) { RgbaRowsKernel<Sse2Rows>::ToYc(rgba, yc, n); }
void YcRowToRgbaSse2(const PIXEL_YC* yc, const uint8_t* alpha_from, uint8_t* rgba, int32_t n) {
  RgbaRowsKernel<Sse2Rows>::ToRgba(yc, alpha_from, rgba, n);
}
// CorrectRgbaFor gives this from SSE2 up to below AVX2. As it differs from CorrectRgbaPlain,
// CorrectRun calls it directly, with n at most 1 << 20.
void CorrectRgbaSse2(const uint8_t* in, uint8_t* out, int32_t n, const DirectTurn& turn) {
  RgbaTurnKernel<Sse2Rows, turn_sse2::TurnSse2>::Correct(in, out, n, turn);
}
