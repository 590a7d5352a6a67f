#include "chroma_rotation.h"

#include <cfloat>
#include <cmath>

#include "correctly_rounded_trig.h"

#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error "double arithmetic must be plain IEEE double: build with SSE2 (-msse2 -mfpmath=sse)"
#endif

namespace {

// A component only leaves 16 bits when cb^2 + cr^2 >= 2^30; wrapping would flip
// its sign, so it takes the nearest limit.
int16_t SaturateToInt16(int32_t value) {
  if (value > INT16_MAX) return INT16_MAX;
  if (value < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(value);
}

}  // namespace

ChromaPair RotateChroma(int16_t cb, int16_t cr, float angle) {
  const double b = cb;
  const double c = cr;
  const double n = b * b + c * c;
  const int32_t r = static_cast<int32_t>(std::sqrt(n));
  if (!(r > 0)) return ChromaPair{cb, cr};

  const double t = correctly_rounded::Atan2(b, c);
  double d = t * 180.0;
  d = d * kInvPi;
  d = d - static_cast<double>(angle);
  // One correction only: far angles leave d outside 0..360, and it is used as
  // it stands, since sin and cos take any argument.
  if (d > 360.0) {
    d = d + -360.0;
  } else if (d < 0.0) {
    d = d + 360.0;
  }
  double a = d * kPi;
  a = a * kInv180;

  const double u = r * correctly_rounded::Sin(a);
  const double v = r * correctly_rounded::Cos(a);
  return ChromaPair{SaturateToInt16(static_cast<int32_t>(u)), SaturateToInt16(static_cast<int32_t>(v))};
}
