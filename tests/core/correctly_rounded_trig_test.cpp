// The correctly rounded atan2, sin and cos against MPFR, on the arguments
// that decide pixels.

#include "correctly_rounded_trig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "atan_table.h"
#include "correction_setting.h"
#include "mpfr_oracle.h"
#include "rotation_arguments.h"

namespace {

namespace cr = correctly_rounded;

float AngleOfTag(int16_t tag) {
  ReadCorrectionSetting(0, tag);
  return CurrentCorrectionSetting().angle;
}

// Checks the three functions at the chain's arguments for one pair; returns
// how many differ from MPFR and prints the first few.
int CheckChain(MpfrOracle& oracle, const RotationArguments& x, int16_t tag) {
  if (!x.has_length) return 0;
  int wrong = 0;
  const double got[3] = {cr::Atan2(x.b, x.c), cr::Sin(x.a), cr::Cos(x.a)};
  const double want[3] = {oracle.Atan2(x.b, x.c), oracle.Sin(x.a), oracle.Cos(x.a)};
  for (int f = 0; f < 3; ++f) {
    if (got[f] == want[f]) continue;
    ++wrong;
    ADD_FAILURE() << (f == 0 ? "atan2" : f == 1 ? "sin" : "cos") << " for (" << x.b << ", " << x.c << ") at tag "
                  << tag << ": " << std::hexfloat << got[f] << ", MPFR " << want[f];
  }
  return wrong;
}

TEST(CorrectlyRoundedTrigTest, AtanTableHoldsTheNearestDoubles) {
  mpfr_t v, rest;
  mpfr_inits2(300, v, rest, static_cast<mpfr_ptr>(nullptr));
  for (int k = 0; k <= 64; ++k) {
    mpfr_set_ui(v, static_cast<unsigned>(k), MPFR_RNDN);
    mpfr_div_ui(v, v, 64, MPFR_RNDN);  // exact
    mpfr_atan(v, v, MPFR_RNDN);
    EXPECT_EQ(kAtanOfSixtyFourths[k].hi, mpfr_get_d(v, MPFR_RNDN)) << "k " << k;
    mpfr_sub_d(rest, v, kAtanOfSixtyFourths[k].hi, MPFR_RNDN);
    EXPECT_EQ(kAtanOfSixtyFourths[k].lo, mpfr_get_d(rest, MPFR_RNDN)) << "k " << k;
  }
  mpfr_clears(v, rest, static_cast<mpfr_ptr>(nullptr));
}

// Where a pixel depends on the last bit: at tag 0 every pair with a
// whole-number length lands within a few ulps of a whole number.
TEST(CorrectlyRoundedTrigTest, AgreesWithMpfrWhereTheGridAtTagZeroIsNearWholeNumbers) {
  MpfrOracle oracle;
  const float angle = AngleOfTag(0);
  int64_t lanes = 0, wrong = 0;
  for (int cb = -2048; cb < 2048 && wrong < 20; ++cb) {
    for (int cr = -2048; cr < 2048; ++cr) {
      const RotationArguments x = ArgumentsOf(static_cast<int16_t>(cb), static_cast<int16_t>(cr), angle);
      if (!x.has_length || !(NearWhole(x.u, 1e-9) || NearWhole(x.v, 1e-9))) continue;
      ++lanes;
      wrong += CheckChain(oracle, x, 0);
    }
  }
  std::printf("lanes within 1e-9 of a whole number at tag 0: %lld\n", static_cast<long long>(lanes));
  EXPECT_GT(lanes, 10000);  // the axes, the diagonals and every whole-number length
}

TEST(CorrectlyRoundedTrigTest, AgreesWithMpfrOnRandomPairsAndTags) {
  MpfrOracle oracle;
  std::mt19937 random(20261218);
  int wrong = 0;
  for (int round = 0; round < 30 && wrong < 20; ++round) {
    const auto tag = static_cast<int16_t>(random());
    const float angle = AngleOfTag(tag);
    for (int k = 0; k < 10000; ++k) {
      // Half within the table's range, half anywhere in 16 bits.
      const int span = k % 2 == 0 ? 4096 : 65536;
      const auto cb = static_cast<int16_t>(static_cast<int>(random() % span) - span / 2);
      const auto crv = static_cast<int16_t>(static_cast<int>(random() % span) - span / 2);
      wrong += CheckChain(oracle, ArgumentsOf(cb, crv, angle), tag);
    }
  }
}

// The slow stage on its own, where the fast one would otherwise hide it.
TEST(CorrectlyRoundedTrigTest, SlowStageAgreesWithMpfr) {
  MpfrOracle oracle;
  std::mt19937_64 random(12);
  std::uniform_real_distribution<double> angle(-64.0, 64.0);
  for (int k = 0; k < 3000; ++k) {
    const auto y = static_cast<double>(static_cast<int>(random() % 65537) - 32768);
    const auto x = static_cast<double>(static_cast<int>(random() % 65537) - 32768);
    EXPECT_EQ(cr::SlowAtan2(y, x), oracle.Atan2(y, x)) << "atan2(" << y << ", " << x << ")";
    // Arguments of every size down to 2^-60, as the reduction meets them.
    const double a = std::ldexp(angle(random), -static_cast<int>(random() % 61));
    EXPECT_EQ(cr::SlowSin(a), oracle.Sin(a)) << std::hexfloat << "sin(" << a << ")";
    EXPECT_EQ(cr::SlowCos(a), oracle.Cos(a)) << std::hexfloat << "cos(" << a << ")";
  }
}

// The doubles nearest the multiples of pi/2 (up to 64, the domain's end):
// the reduction loses the most there.
TEST(CorrectlyRoundedTrigTest, AgreesWithMpfrNextToMultiplesOfHalfPi) {
  MpfrOracle oracle;
  mpfr_t half_pi, m;
  mpfr_inits2(300, half_pi, m, static_cast<mpfr_ptr>(nullptr));
  mpfr_const_pi(half_pi, MPFR_RNDN);
  mpfr_div_ui(half_pi, half_pi, 2, MPFR_RNDN);
  for (unsigned j = 1; j <= 40; ++j) {
    mpfr_mul_ui(m, half_pi, j, MPFR_RNDN);
    for (const double near : {mpfr_get_d(m, MPFR_RNDD), mpfr_get_d(m, MPFR_RNDU)}) {
      for (const double a : {near, -near}) {
        EXPECT_EQ(cr::Sin(a), oracle.Sin(a)) << std::hexfloat << a;
        EXPECT_EQ(cr::Cos(a), oracle.Cos(a)) << std::hexfloat << a;
        EXPECT_EQ(cr::SlowSin(a), oracle.Sin(a)) << std::hexfloat << a;
        EXPECT_EQ(cr::SlowCos(a), oracle.Cos(a)) << std::hexfloat << a;
      }
    }
  }
  mpfr_clears(half_pi, m, static_cast<mpfr_ptr>(nullptr));
}

TEST(CorrectlyRoundedTrigTest, AxesAndZeroGiveTheExactAnswers) {
  const double pi = 3.141592653589793;
  EXPECT_EQ(cr::Atan2(0.0, 5.0), 0.0);
  EXPECT_EQ(cr::Atan2(0.0, -5.0), pi);
  EXPECT_EQ(cr::Atan2(0.0, 0.0), 0.0);
  EXPECT_EQ(cr::Atan2(7.0, 0.0), pi / 2);
  EXPECT_EQ(cr::Atan2(-7.0, 0.0), -pi / 2);
  EXPECT_EQ(cr::SlowAtan2(0.0, -5.0), pi);
  EXPECT_EQ(cr::Sin(0.0), 0.0);
  EXPECT_EQ(cr::Cos(0.0), 1.0);
  EXPECT_EQ(cr::SlowCos(0.0), 1.0);
}

}  // namespace
