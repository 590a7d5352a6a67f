#pragma once

// The direct step for several pixels at once, over a SIMD wrapper V (see
// simd_sse2.h, simd_avx2.h). Included once per instruction set, each time in
// that file's own anonymous namespace, so no inline code is shared across
// instruction sets.
//
// It follows RotateChroma, except that atan2, sine and cosine come from
// polynomials of its own and the angle in radians is formed from atan2's
// result directly; a component comes out within about 1e-10 of RotateChroma's
// before truncation. Every lane whose result could depend on that difference
// - a component within 1e-8 of a whole number, or a direction within 1e-9 of
// the 0 or 360 tests - is flagged, and its caller takes RotateChroma for it.
// All other lanes truncate to the same integers, so the output is identical.

#include <cstdint>

#include "chroma_rotation.h"

// Like the rest of the code base, built without fused multiply-add.
#if defined(__FMA__)
#error "the direct step must not be compiled with FMA"
#endif

template <class V>
struct RotationKernel {
  using D = typename V::D;
  static constexpr int kLanes = V::kLanes;

  // Segments of atan on 0..1: c_j = tan(j pi/16), chosen where z passes
  // tan((2j - 1) pi/32), so that |atan of the rest| <= pi/32.
  static constexpr double kSegmentStart[4] = {0.09849140335716425, 0.3033466836073424, 0.5345111359507916,
                                              0.8206787908286602};
  static constexpr double kSegmentTan[5] = {0.0, 0.198912367379658, 0.41421356237309503, 0.6681786379192989, 1.0};
  static constexpr double kSegmentAtan[5] = {0.0, 0.19634954084936207, 0.39269908169872414, 0.5890486225480862,
                                             0.7853981633974483};
  static constexpr double kTruePi = 3.141592653589793;
  static constexpr double kTrueHalfPi = 1.5707963267948966;
  static constexpr double kTwoOverPi = 0.6366197723675814;
  // pi/2 in two parts; the first has 33 bits, so q * first is exact for |q| < 2^20.
  static constexpr double kHalfPiHi = 1.5707963267341256;
  static constexpr double kHalfPiLo = 6.077100506506192e-11;
  static constexpr double kNearWhole = 1e-8;
  static constexpr double kNearTest = 1e-9;

  static D C(double x) { return V::Set(x); }

  // c[0] x^(N-1) + ... + c[N-1], highest power first.
  template <int N>
  static D Horner(const D& x, const double (&c)[N]) {
    D p = C(c[0]);
    for (int i = 1; i < N; ++i) p = V::Add(V::Mul(p, x), C(c[i]));
    return p;
  }

  // atan2(b, c) for whole-number b, c, not both zero.
  static D Atan2(const D& b, const D& c) {
    const D ab = V::Abs(b);
    const D ac = V::Abs(c);
    const D swap = V::Gt(ab, ac);
    const D num = V::Min(ab, ac);
    const D den = V::Max(V::Max(ab, ac), C(1.0));
    // Single precision is plenty to pick the segment.
    const D z = V::ApproxDiv(num, den);
    D tan_c = C(kSegmentTan[0]);
    D atan_c = C(kSegmentAtan[0]);
    for (int j = 0; j < 4; ++j) {
      const D past = V::Gt(z, C(kSegmentStart[j]));
      tan_c = V::Select(past, C(kSegmentTan[j + 1]), tan_c);
      atan_c = V::Select(past, C(kSegmentAtan[j + 1]), atan_c);
    }
    // atan z = atan c + atan w, w = (z - c) / (1 + z c), |w| <= tan(pi/32):
    // six terms of the series leave an error below 1e-14.
    const D w = V::Div(V::Sub(num, V::Mul(tan_c, den)), V::Add(den, V::Mul(tan_c, num)));
    const D w2 = V::Mul(w, w);
    static constexpr double kAtanSeries[] = {-1.0 / 11.0, 1.0 / 9.0, -1.0 / 7.0, 1.0 / 5.0, -1.0 / 3.0};
    const D p = V::Add(w, V::Mul(V::Mul(w, w2), Horner(w2, kAtanSeries)));
    D t = V::Add(atan_c, p);
    t = V::Select(swap, V::Sub(C(kTrueHalfPi), t), t);
    t = V::Select(V::Lt(c, C(0.0)), V::Sub(C(kTruePi), t), t);
    return V::Select(V::Lt(b, C(0.0)), V::Sub(C(0.0), t), t);
  }

  // sin and cos of a, |a| < 2^19, by quadrant and Taylor polynomials on |x| <= pi/4.
  static void SinCos(const D& a, D& sin_a, D& cos_a) {
    const D half = V::Select(V::Lt(a, C(0.0)), C(-0.5), C(0.5));
    const D q = V::Trunc(V::Add(V::Mul(a, C(kTwoOverPi)), half));
    const D x = V::Sub(V::Sub(a, V::Mul(q, C(kHalfPiHi))), V::Mul(q, C(kHalfPiLo)));
    const D x2 = V::Mul(x, x);
    // Through x^15 and x^14: errors below 1e-15 on |x| <= pi/4.
    static constexpr double kSinSeries[] = {-1.0 / 1307674368000.0, 1.0 / 6227020800.0, -1.0 / 39916800.0,
                                            1.0 / 362880.0,          -1.0 / 5040.0,      1.0 / 120.0,
                                            -1.0 / 6.0};
    static constexpr double kCosSeries[] = {-1.0 / 87178291200.0, 1.0 / 479001600.0, -1.0 / 3628800.0,
                                            1.0 / 40320.0,        -1.0 / 720.0,      1.0 / 24.0};
    const D s = V::Add(x, V::Mul(V::Mul(x, x2), Horner(x2, kSinSeries)));
    const D k = V::Add(V::Sub(C(1.0), V::Mul(x2, C(0.5))), V::Mul(V::Mul(x2, x2), Horner(x2, kCosSeries)));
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

  static D NearWhole(const D& u) {
    const D f = V::Abs(V::Sub(u, V::Trunc(u)));
    return V::Or(V::Lt(f, C(kNearWhole)), V::Gt(f, C(1.0 - kNearWhole)));
  }

  // Rotates kLanes pairs; returns the bit mask of lanes the caller must take
  // from RotateChroma instead. Zero-length lanes come back unchanged.
  static unsigned Rotate(const double* cb, const double* cr, double angle, int16_t* out_cb, int16_t* out_cr) {
    const D b = V::Load(cb);
    const D c = V::Load(cr);
    const D r = V::Trunc(V::Sqrt(V::Add(V::Mul(b, b), V::Mul(c, c))));
    const D has_length = V::Gt(r, C(0.0));

    // The reference's d (degrees) only decides the one correction; its a is
    // t - angle pi/180 plus that correction, to within 1e-15.
    const D t = Atan2(b, c);
    const D d = V::Sub(V::Mul(t, C(180.0 * kInvPi)), C(angle));
    const D near_test = V::Or(V::Lt(V::Abs(d), C(kNearTest)), V::Lt(V::Abs(V::Sub(d, C(360.0))), C(kNearTest)));
    const D turn = V::Select(V::Gt(d, C(360.0)), C(-360.0 * kPi * kInv180),
                             V::Select(V::Lt(d, C(0.0)), C(360.0 * kPi * kInv180), C(0.0)));
    const D a = V::Add(V::Sub(t, C(angle * kPi * kInv180)), turn);

    D sin_a, cos_a;
    SinCos(a, sin_a, cos_a);
    const D u = V::Select(has_length, V::Mul(r, sin_a), b);
    const D v = V::Select(has_length, V::Mul(r, cos_a), c);
    V::StoreTruncSaturated(u, out_cb);
    V::StoreTruncSaturated(v, out_cr);
    return V::Mask(V::And(has_length, V::Or(near_test, V::Or(NearWhole(u), NearWhole(v)))));
  }

  // Whole groups of kLanes pixels in place, flagged lanes from RotateChroma.
  static void RotateGroups(PIXEL_YC* pixels, int32_t groups, double angle) {
    alignas(32) double cb[kLanes];
    alignas(32) double cr[kLanes];
    alignas(32) int16_t out_cb[kLanes];
    alignas(32) int16_t out_cr[kLanes];
    for (int32_t g = 0; g < groups; ++g) {
      PIXEL_YC* p = pixels + g * kLanes;
      for (int k = 0; k < kLanes; ++k) {
        cb[k] = p[k].cb;
        cr[k] = p[k].cr;
      }
      unsigned exact = Rotate(cb, cr, angle, out_cb, out_cr);
      for (int k = 0; k < kLanes; ++k) {
        p[k].cb = out_cb[k];
        p[k].cr = out_cr[k];
      }
      for (; exact != 0; exact &= exact - 1) {
        const int k = __builtin_ctz(exact);
        const ChromaPair out =
            RotateChroma(static_cast<int16_t>(cb[k]), static_cast<int16_t>(cr[k]), static_cast<float>(angle));
        p[k].cb = out.cb;
        p[k].cr = out.cr;
      }
    }
  }

  static void RotatePixels(PIXEL_YC* pixels, int32_t n, float angle) {
    const int32_t groups = n / kLanes;
    RotateGroups(pixels, groups, angle);
    const int32_t rest = n - groups * kLanes;
    if (rest == 0) return;
    // The last few through a full group, padded with copies of the first.
    PIXEL_YC tail[kLanes];
    for (int k = 0; k < kLanes; ++k) tail[k] = pixels[groups * kLanes + (k < rest ? k : 0)];
    RotateGroups(tail, 1, angle);
    for (int k = 0; k < rest; ++k) pixels[groups * kLanes + k] = tail[k];
  }
};
