// The backward row for NEON (chosen in rgba_yc.cpp by the CPU level). NEON is
// the ARM64 baseline, so the compiler already runs the plain forward loop
// sixteen pixels at a time, and the forward row has no NEON kernel; the
// backward one is written out here, four pixels at a time in pairs of
// doubles, in the definition's order: IEEE operations give the same doubles in
// any register, and the rounding is exact (x - trunc(x) has no error).
#include <arm_neon.h>

#include <bit>

#include "rgba/arm64/rgba_rows_neon.h"
#include "rgba/rgba_yc.h"

static_assert(std::endian::native == std::endian::little, "R is the low byte of a pixel's word");

namespace {

// Two values of a pixel's component from int16 to double, exactly.
float64x2_t Low2(int16x4_t v) { return vcvtq_f64_s64(vmovl_s32(vget_low_s32(vmovl_s16(v)))); }
float64x2_t High2(int16x4_t v) { return vcvtq_f64_s64(vmovl_high_s32(vmovl_s16(v))); }

// Halves away from zero, then 0..255, as whole numbers in doubles.
float64x2_t RoundToByte(float64x2_t x) {
  const float64x2_t t = vrndq_f64(x);  // toward zero
  const float64x2_t f = vsubq_f64(x, t);
  const uint64x2_t one = vreinterpretq_u64_f64(vdupq_n_f64(1.0));
  const float64x2_t up = vreinterpretq_f64_u64(vandq_u64(vcgeq_f64(f, vdupq_n_f64(0.5)), one));
  const float64x2_t down = vreinterpretq_f64_u64(vandq_u64(vcleq_f64(f, vdupq_n_f64(-0.5)), one));
  const float64x2_t r = vsubq_f64(vaddq_f64(t, up), down);
  return vminq_f64(vmaxq_f64(r, vdupq_n_f64(0.0)), vdupq_n_f64(255.0));
}

// One component of four pixels, from two pairs of whole-number doubles.
uint32x4_t Bytes4(float64x2_t lo, float64x2_t hi) {
  return vcombine_u32(vmovn_u64(vcvtq_u64_f64(RoundToByte(lo))), vmovn_u64(vcvtq_u64_f64(RoundToByte(hi))));
}

// The definition's steps on two pixels: y, cb, cr scaled, then R, G, B.
struct Rgb2 {
  float64x2_t r, g, b;
};

Rgb2 ColoursOf2(float64x2_t y, float64x2_t cb, float64x2_t cr) {
  const float64x2_t s = vdupq_n_f64(255.0 / 4096.0);
  y = vmulq_f64(y, s);
  cb = vmulq_f64(cb, s);
  cr = vmulq_f64(cr, s);
  return Rgb2{vaddq_f64(y, vmulq_f64(vdupq_n_f64(1.402), cr)),
              vsubq_f64(vsubq_f64(y, vmulq_f64(vdupq_n_f64(0.344136), cb)), vmulq_f64(vdupq_n_f64(0.714136), cr)),
              vaddq_f64(y, vmulq_f64(vdupq_n_f64(1.772), cb))};
}

}  // namespace

void YcRowToRgbaNeon(const PIXEL_YC* yc, const uint8_t* alpha_from, uint8_t* rgba, int32_t n) {
  static_assert(sizeof(PIXEL_YC) == 3 * sizeof(int16_t), "pixels are y, cb, cr words");
  int32_t j = 0;
  for (; j + 4 <= n; j += 4) {
    // Four pixels' y, cb and cr, each into a vector of its own.
    const int16x4x3_t p = vld3_s16(reinterpret_cast<const int16_t*>(yc + j));
    const Rgb2 lo = ColoursOf2(Low2(p.val[0]), Low2(p.val[1]), Low2(p.val[2]));
    const Rgb2 hi = ColoursOf2(High2(p.val[0]), High2(p.val[1]), High2(p.val[2]));
    const uint32x4_t r = Bytes4(lo.r, hi.r);
    const uint32x4_t g = Bytes4(lo.g, hi.g);
    const uint32x4_t b = Bytes4(lo.b, hi.b);
    const uint32x4_t alpha = vandq_u32(vreinterpretq_u32_u8(vld1q_u8(alpha_from + 4 * j)), vdupq_n_u32(0xFF000000u));
    const uint32x4_t px = vorrq_u32(vorrq_u32(r, vshlq_n_u32(g, 8)), vorrq_u32(vshlq_n_u32(b, 16), alpha));
    vst1q_u8(rgba + 4 * j, vreinterpretq_u8_u32(px));
  }
  YcRowToRgbaPlain(yc + j, alpha_from + 4 * j, rgba + 4 * j, n - j);
}
