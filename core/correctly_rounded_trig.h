#pragma once

// atan2, sine and cosine rounded correctly (to the nearest double, ties never
// arise), so that every build and every CPU gives the same last bit and with
// it the same pixels. The C library's functions are faithful at best and
// differ between glibc, its FMA and non-FMA paths and the x87 of the 32-bit
// build.
//
// Each is a fast evaluation in double-double with a proven relative error
// bound, then a rounding test: if every value within the bound rounds to the
// same double, that double is the answer. Otherwise (a few arguments in a
// billion) a multi-limb fixed-point evaluation runs with more and more bits
// until the rounding is decided; the true values are transcendental, never
// halfway between two doubles, so that ends.
//
// Domains, which cover every argument the rotation produces:
// - atan2: y and x whole numbers with |y|, |x| <= 32768, as RotateChroma's
//   atan2(cb, cr) has them; (0, 0) gives 0.
// - sin, cos: |a| <= 64 (the rotation's a stays below 55).

#include "core/double_double.h"

namespace correctly_rounded {

double Atan2(double y, double x);
double Sin(double a);
double Cos(double a);

// The two stages, apart for tests and the verification program. A fast
// function returns false where its rounding test cannot decide.
bool FastAtan2(double y, double x, double* result);
bool FastSin(double a, double* result);
bool FastCos(double a, double* result);
double SlowAtan2(double y, double x);
double SlowSin(double a);
double SlowCos(double a);

// The fast stage's double-double before its rounding test: the verification
// program measures how near the middle between two doubles it comes.
double_double::DD FastAtan2Value(double y, double x);
double_double::DD FastSinValue(double a);
double_double::DD FastCosValue(double a);

}  // namespace correctly_rounded
