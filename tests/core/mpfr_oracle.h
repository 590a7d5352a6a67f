#pragma once

// MPFR's correctly rounded atan2, sin and cos in double precision: the
// oracle of the native tests and the verification program.

#include <mpfr.h>

class MpfrOracle {
 public:
  MpfrOracle() { mpfr_inits2(53, y_, x_, r_, static_cast<mpfr_ptr>(nullptr)); }
  ~MpfrOracle() { mpfr_clears(y_, x_, r_, static_cast<mpfr_ptr>(nullptr)); }
  MpfrOracle(const MpfrOracle&) = delete;
  MpfrOracle& operator=(const MpfrOracle&) = delete;

  double Atan2(double y, double x) {
    mpfr_set_d(y_, y, MPFR_RNDN);
    mpfr_set_d(x_, x, MPFR_RNDN);
    mpfr_atan2(r_, y_, x_, MPFR_RNDN);
    return mpfr_get_d(r_, MPFR_RNDN);
  }
  double Sin(double a) {
    mpfr_set_d(x_, a, MPFR_RNDN);
    mpfr_sin(r_, x_, MPFR_RNDN);
    return mpfr_get_d(r_, MPFR_RNDN);
  }
  double Cos(double a) {
    mpfr_set_d(x_, a, MPFR_RNDN);
    mpfr_cos(r_, x_, MPFR_RNDN);
    return mpfr_get_d(r_, MPFR_RNDN);
  }

 private:
  mpfr_t y_, x_, r_;
};
