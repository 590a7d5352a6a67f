// The row conversions for AVX2 (chosen in rgba_yc.cpp at run time). The
// forward one is rgba_yc_rows.h compiled for AVX2; the backward one does the
// definition's double operations, in its order, four pixels at a time: IEEE
// operations give the same doubles in any register, so only the rounding
// needs care, and it is exact (x - trunc(x) has no error).
#include <immintrin.h>

#include "rgba_yc.h"
#include "rgba_yc_rows.h"

void RgbaRowToYcAvx2(const uint8_t* rgba, PIXEL_YC* yc, int32_t n) { rgba_rows::ToYc(rgba, yc, n); }

namespace {

// Halves away from zero, then 0..255, as whole numbers in doubles.
__m256d RoundToByte(__m256d x) {
  const __m256d t = _mm256_round_pd(x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
  const __m256d f = _mm256_sub_pd(x, t);
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d up = _mm256_and_pd(_mm256_cmp_pd(f, _mm256_set1_pd(0.5), _CMP_GE_OQ), one);
  const __m256d down = _mm256_and_pd(_mm256_cmp_pd(f, _mm256_set1_pd(-0.5), _CMP_LE_OQ), one);
  const __m256d r = _mm256_sub_pd(_mm256_add_pd(t, up), down);
  return _mm256_min_pd(_mm256_max_pd(r, _mm256_setzero_pd()), _mm256_set1_pd(255.0));
}

}  // namespace

void YcRowToRgbaAvx2(const PIXEL_YC* yc, const uint8_t* alpha_from, uint8_t* rgba, int32_t n) {
  const __m256d s = _mm256_set1_pd(255.0 / 4096.0);
  int32_t j = 0;
  for (; j + 4 <= n; j += 4) {
    const PIXEL_YC* p = yc + j;
    const __m256d y = _mm256_mul_pd(_mm256_cvtepi32_pd(_mm_setr_epi32(p[0].y, p[1].y, p[2].y, p[3].y)), s);
    const __m256d cb = _mm256_mul_pd(_mm256_cvtepi32_pd(_mm_setr_epi32(p[0].cb, p[1].cb, p[2].cb, p[3].cb)), s);
    const __m256d cr = _mm256_mul_pd(_mm256_cvtepi32_pd(_mm_setr_epi32(p[0].cr, p[1].cr, p[2].cr, p[3].cr)), s);
    const __m256d r = _mm256_add_pd(y, _mm256_mul_pd(_mm256_set1_pd(1.402), cr));
    const __m256d g = _mm256_sub_pd(_mm256_sub_pd(y, _mm256_mul_pd(_mm256_set1_pd(0.344136), cb)),
                                    _mm256_mul_pd(_mm256_set1_pd(0.714136), cr));
    const __m256d b = _mm256_add_pd(y, _mm256_mul_pd(_mm256_set1_pd(1.772), cb));
    const __m128i r8 = _mm256_cvttpd_epi32(RoundToByte(r));
    const __m128i g8 = _mm256_cvttpd_epi32(RoundToByte(g));
    const __m128i b8 = _mm256_cvttpd_epi32(RoundToByte(b));
    // x86 words are little-endian: R is the low byte, alpha the high one.
    __m128i alpha;
    __builtin_memcpy(&alpha, alpha_from + 4 * j, 16);
    alpha = _mm_and_si128(alpha, _mm_set1_epi32(static_cast<int>(0xFF000000u)));
    const __m128i rgb = _mm_or_si128(_mm_or_si128(r8, _mm_slli_epi32(g8, 8)), _mm_slli_epi32(b8, 16));
    const __m128i px = _mm_or_si128(rgb, alpha);
    __builtin_memcpy(rgba + 4 * j, &px, 16);
  }
  rgba_rows::ToRgba(yc + j, alpha_from + 4 * j, rgba + 4 * j, n - j);
}
