/*
 * Runs the slow multi-limb stage only where the fast one cannot decide the rounding.
 */
#include "core/correctly_rounded_trig.h"

namespace correctly_rounded {

double Atan2(double y, double x) {
  double result;
  // result stays unset unless FastAtan2 returns true.
  return FastAtan2(y, x, &result) ? result : SlowAtan2(y, x);
}

double Sin(double a) {
  double result;
  return FastSin(a, &result) ? result : SlowSin(a);
}

double Cos(double a) {
  double result;
  return FastCos(a, &result) ? result : SlowCos(a);
}

}  // namespace correctly_rounded
