// The correctly rounded atan2, sin and cos against MPFR, on the arguments
// that decide pixels.

#include "core/correctly_rounded_trig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "core/atan_table.h"
#include "core/correction_setting.h"
#include "tests/core/mpfr_oracle.h"
#include "tests/core/rotation_arguments.h"

namespace {

namespace cr = correctly_rounded;

float AngleOfTag(int16_t tag) { return CorrectionSettingOfTag(tag).angle; }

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
    ADD_FAILURE() << (f == 0   ? "atan2"
                      : f == 1 ? "sin"
                               : "cos")
                  << " for (" << x.b << ", " << x.c << ") at tag " << tag << ": " << std::hexfloat << got[f]
                  << ", MPFR " << want[f];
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
TEST(ExhaustiveCorrectlyRoundedTrigTest, AgreesWithMpfrWhereTheGridAtTagZeroIsNearWholeNumbers) {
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

// The arguments of the rotation found nearest the middle between two doubles
// (within 2^-28 of an ulp, as the fast stage's value shows): all of atan2's
// from the verification program's run over every int16 pair; sin and cos
// from a search over 640 million random pairs at random int16 tags (the grid
// at the verification's eight tags has none this near). None comes near enough for the slow stage (within 2^-36), which
// the rounding test sends nothing of the grid or of the int16 pairs; so both stages are checked here on the hardest
// arguments there are.
struct HardCase {
  const char* function;  // "atan2", "sin" or "cos"
  double y, x;           // atan2(y, x), or sin(x) / cos(x)
};

TEST(CorrectlyRoundedTrigTest, BothStagesAgreeWithMpfrOnTheHardestArguments) {
  static constexpr HardCase kHard[] = {
      // atan2 over all int16 pairs (ulps from the middle); multiples of a
      // pair and the mirror images in y come out the same
      {"atan2", 29282, -16799},   // 2^-33.0, the nearest
      {"atan2", -29282, -16799},  // 2^-33.0
      {"atan2", 3165, -13871},    // 2^-31.4
      {"atan2", 8443, 5198},      // 2^-30.6
      {"atan2", 14985, -19732},   // 2^-30.6
      {"atan2", 28211, -6544},    // 2^-30.2
      {"atan2", 24862, 28405},    // 2^-29.5
      {"atan2", 21433, 14733},    // 2^-29.2
      {"atan2", 25079, 15121},    // 2^-29.0
      {"atan2", 10928, 14389},    // 2^-28.8
      {"atan2", 99, 25933},       // 2^-28.5
      {"atan2", 32497, 17541},    // 2^-28.3
      {"atan2", 8200, -10081},    // 2^-28.0
      {"atan2", 3661, 30626},     // 2^-28.0
      // sin and cos from random pairs and int16 tags (pair, tag, ulps from the middle)
      {"cos", 0, 0x1.3acf2411185ecp+5},   // (12258, -32707) at -24552, 2^-29.2
      {"sin", 0, 0x1.3b2b1b1681787p+5},   // (16194, 2760) at -25369, 2^-31.6
      {"cos", 0, 0x1.8825f4a36fd3cp-2},   // (-32435, 20065) at 2798, 2^-32.0
      {"cos", 0, 0x1.67bc257ae3c42p+2},   // (-4869, -11442) at -8390, 2^-28.3
      {"sin", 0, 0x1.4cb7f49a3b6d7p+5},   // (23625, -15650) at -26194, 2^-28.9
      {"sin", 0, 0x1.00f59dc4046d8p+3},   // (28830, -30047) at -6839, 2^-28.4
      {"cos", 0, 0x1.a193846717b8fp+4},   // (-28113, -22737) at -19843, 2^-28.8
      {"cos", 0, -0x1.8cdca8ec8efb6p+3},  // (4696, -15875) at 12341, 2^-28.7
  };
  MpfrOracle oracle;
  for (const HardCase& h : kHard) {
    const std::string f = h.function;
    double want, fast, slow;
    if (f == "atan2") {
      want = oracle.Atan2(h.y, h.x);
      fast = cr::Atan2(h.y, h.x);
      slow = cr::SlowAtan2(h.y, h.x);
    } else if (f == "sin") {
      want = oracle.Sin(h.x);
      fast = cr::Sin(h.x);
      slow = cr::SlowSin(h.x);
    } else {
      want = oracle.Cos(h.x);
      fast = cr::Cos(h.x);
      slow = cr::SlowCos(h.x);
    }
    EXPECT_EQ(fast, want) << f << std::hexfloat << "(" << h.y << ", " << h.x << ")";
    EXPECT_EQ(slow, want) << "slow stage: " << f << std::hexfloat << "(" << h.y << ", " << h.x << ")";
  }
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
