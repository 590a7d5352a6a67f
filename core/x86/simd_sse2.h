/*
 * Gives RotationKernel the same operations as Avx2 using SSE2 alone, so selection and truncation,
 * which have no single instruction there, are built from simpler ones. Masks flow from the
 * comparisons through And and Or into Select or Mask.
 */
#pragma once

#include <emmintrin.h>

#include <cstdint>

// Two doubles per register; masks are all-ones lanes.
struct Sse2 {
  using D = __m128d;
  static constexpr int kLanes = 2;

  static D Load(const double* p) { return _mm_loadu_pd(p); }
  static D Set(double x) { return _mm_set1_pd(x); }
  static D Add(D a, D b) { return _mm_add_pd(a, b); }
  static D Sub(D a, D b) { return _mm_sub_pd(a, b); }
  static D Mul(D a, D b) { return _mm_mul_pd(a, b); }
  static D Div(D a, D b) { return _mm_div_pd(a, b); }
  // a / b to single precision.
  static D ApproxDiv(D a, D b) { return _mm_cvtps_pd(_mm_div_ps(_mm_cvtpd_ps(a), _mm_cvtpd_ps(b))); }
  static D Sqrt(D a) { return _mm_sqrt_pd(a); }
  static D Min(D a, D b) { return _mm_min_pd(a, b); }
  static D Max(D a, D b) { return _mm_max_pd(a, b); }
  static D Abs(D a) { return _mm_andnot_pd(_mm_set1_pd(-0.0), a); }
  static D Lt(D a, D b) { return _mm_cmplt_pd(a, b); }
  static D Gt(D a, D b) { return _mm_cmpgt_pd(a, b); }
  static D Eq(D a, D b) { return _mm_cmpeq_pd(a, b); }
  static D And(D a, D b) { return _mm_and_pd(a, b); }
  static D Or(D a, D b) { return _mm_or_pd(a, b); }
  // Works bit by bit, so a mask must be all ones or all zeros in each lane, or bits of a and b
  // would mix.
  static D Select(D mask, D a, D b) { return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b)); }
  // Toward zero, for |a| < 2^31.
  static D Trunc(D a) { return _mm_cvtepi32_pd(_mm_cvttpd_epi32(a)); }
  // Toward zero and into int16 with saturation, for |a| < 2^31.
  static void StoreTruncSaturated(D a, int16_t* out) {
    // The conversion drops the fraction and the pack saturates: -1.5 gives -1, -40000.0 gives
    // -32768.
    const __m128i words = _mm_packs_epi32(_mm_cvttpd_epi32(a), _mm_setzero_si128());
    const int both = _mm_cvtsi128_si32(words);
    // Exactly 4 bytes, the two lanes' results; out needs no alignment.
    __builtin_memcpy(out, &both, sizeof both);
  }
  // Bit k is lane k: a mask set only in the upper lane gives 2.
  static unsigned Mask(D m) { return static_cast<unsigned>(_mm_movemask_pd(m)); }
};
