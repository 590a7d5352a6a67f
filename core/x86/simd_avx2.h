/*
 * Gives RotationKernel its arithmetic on AVX2 registers. Comparisons return masks of whole lanes,
 * which And and Or combine, Select uses to choose between values and Mask turns into bits.
 */
#pragma once

#include <immintrin.h>

#include <cstdint>

// Four doubles per register; only for code compiled with -mavx2.
struct Avx2 {
  using D = __m256d;
  static constexpr int kLanes = 4;

  static D Load(const double* p) { return _mm256_loadu_pd(p); }
  static D Set(double x) { return _mm256_set1_pd(x); }
  static D Add(D a, D b) { return _mm256_add_pd(a, b); }
  static D Sub(D a, D b) { return _mm256_sub_pd(a, b); }
  static D Mul(D a, D b) { return _mm256_mul_pd(a, b); }
  static D Div(D a, D b) { return _mm256_div_pd(a, b); }
  // a / b to single precision.
  static D ApproxDiv(D a, D b) { return _mm256_cvtps_pd(_mm_div_ps(_mm256_cvtpd_ps(a), _mm256_cvtpd_ps(b))); }
  static D Sqrt(D a) { return _mm256_sqrt_pd(a); }
  static D Min(D a, D b) { return _mm256_min_pd(a, b); }
  static D Max(D a, D b) { return _mm256_max_pd(a, b); }
  // -0.0 has only the sign bit set, so this clears the sign and nothing else.
  static D Abs(D a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }
  static D Lt(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
  static D Gt(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
  static D Eq(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
  static D And(D a, D b) { return _mm256_and_pd(a, b); }
  static D Or(D a, D b) { return _mm256_or_pd(a, b); }
  // blendv takes its second operand where the mask is set, hence b before a.
  static D Select(D mask, D a, D b) { return _mm256_blendv_pd(b, a, mask); }
  // Stays in double, so it has no int32 limit as Sse2::Trunc does.
  static D Trunc(D a) { return _mm256_round_pd(a, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
  static void StoreTruncSaturated(D a, int16_t* out) {
    // Writes 8 bytes, one int16 per lane: 40000.7 becomes 40000, then saturates to 32767.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(_mm256_cvttpd_epi32(a), _mm_setzero_si128()));
  }
  static unsigned Mask(D m) { return static_cast<unsigned>(_mm256_movemask_pd(m)); }
};
