#pragma once

// The direct step for several pixels at once, over a SIMD wrapper V (see
// simd_sse2.h, simd_avx2.h). Included once per instruction set, each time in
// that file's own anonymous namespace, so no inline code is shared across
// instruction sets.
//
// It mirrors RotateChroma operation for operation, except that atan2, sine
// and cosine come from polynomials of its own (error below 1e-15). Every lane
// whose result could depend on that difference - a component within 1e-8 of
// a whole number, or a direction within 1e-9 of the 0 or 360 tests - is
// flagged, and its caller takes RotateChroma for it. All other lanes truncate
// to the same integers as RotateChroma, so the output is identical.

#include <cstdint>

#include "chroma_rotation.h"

// The same operations as the reference, in the same order: no fusing.
#if defined(__FMA__) && !defined(QUENLOR_ALLOW_FMA)
#error "the direct step must not be compiled with FMA"
#endif

template <class V>
struct RotationKernel {
  using D = typename V::D;
  static constexpr int kLanes = V::kLanes;

  // atan(k / 16) for k = 0..16.
  static constexpr double kAtanSixteenths[17] = {
      0.0,
      0.06241880999595735,
      0.12435499454676144,
      0.18534794999569476,
      0.24497866312686414,
      0.3028848683749714,
      0.35877067027057225,
      0.4124104415973873,
      0.4636476090008061,
      0.5123894603107377,
      0.5585993153435624,
      0.6022873461349642,
      0.6435011087932844,
      0.6823165548747481,
      0.7188299996216245,
      0.7531512809621944,
      0.7853981633974483,
  };
  static constexpr double kTruePi = 3.141592653589793;
  static constexpr double kTrueHalfPi = 1.5707963267948966;
  static constexpr double kTwoOverPi = 0.6366197723675814;
  // pi/2 in two parts; the first has 33 bits, so q * first is exact for |q| < 2^20.
  static constexpr double kHalfPiHi = 1.5707963267341256;
  static constexpr double kHalfPiLo = 6.077100506506192e-11;
  static constexpr double kNearWhole = 1e-8;
  static constexpr double kNearTest = 1e-9;

  static D C(double x) { return V::Set(x); }

  // atan2(b, c) for whole-number b, c, not both zero.
  static D Atan2(D b, D c) {
    const D ab = V::Abs(b);
    const D ac = V::Abs(c);
    const D swap = V::Gt(ab, ac);
    const D z = V::Div(V::Min(ab, ac), V::Max(V::Max(ab, ac), C(1.0)));  // 0..1
    const D k = V::Trunc(V::Add(V::Mul(z, C(16.0)), C(0.5)));
    const D ck = V::Mul(k, C(1.0 / 16.0));
    // atan z = atan ck + atan w, |w| <= 1/32: five terms of the series suffice.
    const D w = V::Div(V::Sub(z, ck), V::Add(C(1.0), V::Mul(z, ck)));
    const D w2 = V::Mul(w, w);
    D p = C(-1.0 / 11.0);
    p = V::Add(V::Mul(p, w2), C(1.0 / 9.0));
    p = V::Add(V::Mul(p, w2), C(-1.0 / 7.0));
    p = V::Add(V::Mul(p, w2), C(1.0 / 5.0));
    p = V::Add(V::Mul(p, w2), C(-1.0 / 3.0));
    p = V::Add(w, V::Mul(V::Mul(w, w2), p));
    D t = V::Add(V::Gather(kAtanSixteenths, k), p);
    t = V::Select(swap, V::Sub(C(kTrueHalfPi), t), t);
    t = V::Select(V::Lt(c, C(0.0)), V::Sub(C(kTruePi), t), t);
    return V::Select(V::Lt(b, C(0.0)), V::Sub(C(0.0), t), t);
  }

  // sin and cos of a, |a| < 2^19, by quadrant and Taylor polynomials on |x| <= pi/4.
  static void SinCos(D a, D& sin_a, D& cos_a) {
    const D half = V::Select(V::Lt(a, C(0.0)), C(-0.5), C(0.5));
    const D q = V::Trunc(V::Add(V::Mul(a, C(kTwoOverPi)), half));
    const D x = V::Sub(V::Sub(a, V::Mul(q, C(kHalfPiHi))), V::Mul(q, C(kHalfPiLo)));
    const D x2 = V::Mul(x, x);
    D s = C(1.0 / 355687428096000.0);
    s = V::Add(V::Mul(s, x2), C(-1.0 / 1307674368000.0));
    s = V::Add(V::Mul(s, x2), C(1.0 / 6227020800.0));
    s = V::Add(V::Mul(s, x2), C(-1.0 / 39916800.0));
    s = V::Add(V::Mul(s, x2), C(1.0 / 362880.0));
    s = V::Add(V::Mul(s, x2), C(-1.0 / 5040.0));
    s = V::Add(V::Mul(s, x2), C(1.0 / 120.0));
    s = V::Add(V::Mul(s, x2), C(-1.0 / 6.0));
    s = V::Add(x, V::Mul(V::Mul(x, x2), s));
    D k = C(-1.0 / 6402373705728000.0);
    k = V::Add(V::Mul(k, x2), C(1.0 / 20922789888000.0));
    k = V::Add(V::Mul(k, x2), C(-1.0 / 87178291200.0));
    k = V::Add(V::Mul(k, x2), C(1.0 / 479001600.0));
    k = V::Add(V::Mul(k, x2), C(-1.0 / 3628800.0));
    k = V::Add(V::Mul(k, x2), C(1.0 / 40320.0));
    k = V::Add(V::Mul(k, x2), C(-1.0 / 720.0));
    k = V::Add(V::Mul(k, x2), C(1.0 / 24.0));
    k = V::Add(V::Sub(C(1.0), V::Mul(x2, C(0.5))), V::Mul(V::Mul(x2, x2), k));
    // Quadrant q mod 4, as 0..3.
    D m = V::Sub(q, V::Mul(V::Trunc(V::Mul(q, C(0.25))), C(4.0)));
    m = V::Select(V::Lt(m, C(0.0)), V::Add(m, C(4.0)), m);
    const D q1 = V::Eq(m, C(1.0));
    const D q2 = V::Eq(m, C(2.0));
    const D q3 = V::Eq(m, C(3.0));
    const D neg_s = V::Sub(C(0.0), s);
    const D neg_k = V::Sub(C(0.0), k);
    sin_a = V::Select(q1, k, V::Select(q2, neg_s, V::Select(q3, neg_k, s)));
    cos_a = V::Select(q1, neg_s, V::Select(q2, neg_k, V::Select(q3, s, k)));
  }

  static D NearWhole(D u) {
    const D f = V::Abs(V::Sub(u, V::Trunc(u)));
    return V::Or(V::Lt(f, C(kNearWhole)), V::Gt(f, C(1.0 - kNearWhole)));
  }

  // Rotates kLanes pairs; returns the bit mask of lanes the caller must take
  // from RotateChroma instead. Zero-length lanes come back unchanged.
  static unsigned Rotate(const double* cb, const double* cr, double angle, int32_t* out_cb, int32_t* out_cr) {
    const D b = V::Load(cb);
    const D c = V::Load(cr);
    const D r = V::Trunc(V::Sqrt(V::Add(V::Mul(b, b), V::Mul(c, c))));
    const D has_length = V::Gt(r, C(0.0));

    const D t = Atan2(b, c);
    D d = V::Mul(t, C(180.0));
    d = V::Mul(d, C(kInvPi));
    d = V::Sub(d, C(angle));
    const D near_test = V::Or(V::Lt(V::Abs(d), C(kNearTest)), V::Lt(V::Abs(V::Sub(d, C(360.0))), C(kNearTest)));
    d = V::Select(V::Gt(d, C(360.0)), V::Add(d, C(-360.0)), V::Select(V::Lt(d, C(0.0)), V::Add(d, C(360.0)), d));
    D a = V::Mul(d, C(kPi));
    a = V::Mul(a, C(kInv180));

    D sin_a, cos_a;
    SinCos(a, sin_a, cos_a);
    const D u = V::Select(has_length, V::Mul(r, sin_a), b);
    const D v = V::Select(has_length, V::Mul(r, cos_a), c);
    V::StoreTrunc(u, out_cb);
    V::StoreTrunc(v, out_cr);
    return V::Mask(V::And(has_length, V::Or(near_test, V::Or(NearWhole(u), NearWhole(v)))));
  }

  static int16_t Saturate(int32_t value) {
    return static_cast<int16_t>(value > INT16_MAX ? INT16_MAX : value < INT16_MIN ? INT16_MIN : value);
  }

  static void RotatePixels(PIXEL_YC* pixels, int32_t n, float angle) {
    alignas(32) double cb[kLanes];
    alignas(32) double cr[kLanes];
    alignas(32) int32_t out_cb[kLanes];
    alignas(32) int32_t out_cr[kLanes];
    for (int32_t j = 0; j < n; j += kLanes) {
      const int lanes = n - j < kLanes ? n - j : kLanes;
      for (int k = 0; k < kLanes; ++k) {
        const PIXEL_YC& p = pixels[j + (k < lanes ? k : 0)];
        cb[k] = p.cb;
        cr[k] = p.cr;
      }
      const unsigned exact = Rotate(cb, cr, static_cast<double>(angle), out_cb, out_cr);
      for (int k = 0; k < lanes; ++k) {
        PIXEL_YC& p = pixels[j + k];
        if (exact >> k & 1u) {
          const ChromaPair out = RotateChroma(p.cb, p.cr, angle);
          p.cb = out.cb;
          p.cr = out.cr;
        } else {
          p.cb = Saturate(out_cb[k]);
          p.cr = Saturate(out_cr[k]);
        }
      }
    }
  }
};
