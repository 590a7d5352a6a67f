#pragma once

#include <cstdint>

// N registers of V side by side: every operation is applied to each, so the
// long dependency chains of the direct step run N at a time instead of one.
template <class V, int N>
struct Unrolled {
  struct D {
    typename V::D r[N];
  };
  static constexpr int kLanes = V::kLanes * N;

  // Plain loops over the registers: lambdas capturing by reference would
  // force the registers through memory.
#define QUENLOR_EACH(expr)                  \
  D out;                                    \
  for (int i = 0; i < N; ++i) out.r[i] = expr; \
  return out
  static D Load(const double* p) { QUENLOR_EACH(V::Load(p + i * V::kLanes)); }
  static D Set(double x) { QUENLOR_EACH(V::Set(x)); }
  static D Add(const D& a, const D& b) { QUENLOR_EACH(V::Add(a.r[i], b.r[i])); }
  static D Sub(const D& a, const D& b) { QUENLOR_EACH(V::Sub(a.r[i], b.r[i])); }
  static D Mul(const D& a, const D& b) { QUENLOR_EACH(V::Mul(a.r[i], b.r[i])); }
  static D Div(const D& a, const D& b) { QUENLOR_EACH(V::Div(a.r[i], b.r[i])); }
  static D ApproxDiv(const D& a, const D& b) { QUENLOR_EACH(V::ApproxDiv(a.r[i], b.r[i])); }
  static D Sqrt(const D& a) { QUENLOR_EACH(V::Sqrt(a.r[i])); }
  static D Min(const D& a, const D& b) { QUENLOR_EACH(V::Min(a.r[i], b.r[i])); }
  static D Max(const D& a, const D& b) { QUENLOR_EACH(V::Max(a.r[i], b.r[i])); }
  static D Abs(const D& a) { QUENLOR_EACH(V::Abs(a.r[i])); }
  static D Lt(const D& a, const D& b) { QUENLOR_EACH(V::Lt(a.r[i], b.r[i])); }
  static D Gt(const D& a, const D& b) { QUENLOR_EACH(V::Gt(a.r[i], b.r[i])); }
  static D Eq(const D& a, const D& b) { QUENLOR_EACH(V::Eq(a.r[i], b.r[i])); }
  static D And(const D& a, const D& b) { QUENLOR_EACH(V::And(a.r[i], b.r[i])); }
  static D Or(const D& a, const D& b) { QUENLOR_EACH(V::Or(a.r[i], b.r[i])); }
  static D Select(const D& m, const D& a, const D& b) { QUENLOR_EACH(V::Select(m.r[i], a.r[i], b.r[i])); }
  static D Trunc(const D& a) { QUENLOR_EACH(V::Trunc(a.r[i])); }
#undef QUENLOR_EACH
  static void StoreTruncSaturated(const D& a, int16_t* out) {
    for (int i = 0; i < N; ++i) V::StoreTruncSaturated(a.r[i], out + i * V::kLanes);
  }
  static unsigned Mask(const D& m) {
    unsigned bits = 0;
    for (int i = 0; i < N; ++i) bits |= V::Mask(m.r[i]) << (i * V::kLanes);
    return bits;
  }
};
