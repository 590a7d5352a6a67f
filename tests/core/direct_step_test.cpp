#include "core/direct_step.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <span>
#include <random>
#include <string>
#include <vector>

#include "core/chroma_rotation.h"
#include "core/correction_setting.h"

namespace {

float AngleOfTag(int16_t tag) { return CorrectionSettingOfTag(tag).angle; }

TEST(CpuLevelTest, QuenlorCpuValuesChooseEachLevelAndRefuseOthers) {
  std::string error;
  for (CpuLevel level : CpuLevels()) EXPECT_EQ(ParseCpuLevel(CpuLevelName(level), &error), level);
  EXPECT_EQ(ParseCpuLevel(nullptr, &error), FastestCpuLevel());
  EXPECT_EQ(ParseCpuLevel("", &error), FastestCpuLevel());
  for (const char* bad : {"sse3", "AVX2", "avx2 "}) {
    error.clear();
    EXPECT_EQ(ParseCpuLevel(bad, &error), std::nullopt) << bad;
    // The reason begins with the name: the caller says where it read it.
    EXPECT_EQ(error.rfind(std::string(bad) + " names no CPU level (this CPU runs: reference", 0), 0u) << error;
    EXPECT_EQ(CpuLevelNamedOrFastest(bad), FastestCpuLevel()) << bad;  // the plug-ins' reading
  }
  for (CpuLevel level : CpuLevels()) EXPECT_EQ(CpuLevelNamedOrFastest(CpuLevelName(level)), level);
  EXPECT_EQ(CpuLevelNamedOrFastest(nullptr), FastestCpuLevel());
  // A level this CPU lacks, or of another architecture, is known but refused.
  int absent = 0;
  for (CpuLevel level : KnownCpuLevels()) {
    if (std::find(CpuLevels().begin(), CpuLevels().end(), level) != CpuLevels().end()) continue;
    ++absent;
    error.clear();
    EXPECT_EQ(ParseCpuLevel(CpuLevelName(level), &error), std::nullopt) << CpuLevelName(level);
    EXPECT_EQ(error.rfind(std::string(CpuLevelName(level)) + " is not supported by this CPU", 0), 0u) << error;
    EXPECT_EQ(CpuLevelNamedOrFastest(CpuLevelName(level)), FastestCpuLevel()) << CpuLevelName(level);
  }
  EXPECT_GT(absent, 0) << "every build knows the levels of another architecture";
}

// The ladder: the levels this CPU runs are the lowest of this build's, in
// order, each on the rungs of those below it.
TEST(CpuLevelTest, TheLevelsRunAreTheLowestRungsInOrder) {
  const std::span<const CpuLevel> run = CpuLevels(), known = KnownCpuLevels();
  ASSERT_FALSE(run.empty());
  EXPECT_EQ(run.front(), CpuLevel::kReference);
  EXPECT_EQ(FastestCpuLevel(), run.back());
  ASSERT_LE(run.size(), known.size());
  for (std::size_t k = 0; k < run.size(); ++k) {
    EXPECT_EQ(run[k], known[k]) << k;
    for (std::size_t below = 0; below <= k; ++below) {
      EXPECT_TRUE(AtLeast(run[k], run[below])) << CpuLevelName(run[k]) << " over " << CpuLevelName(run[below]);
    }
    for (std::size_t above = k + 1; above < run.size(); ++above) EXPECT_FALSE(AtLeast(run[k], run[above]));
  }
  // No rung of another architecture: an x86 kernel is never taken for NEON.
  EXPECT_FALSE(AtLeast(CpuLevel::kNeon, CpuLevel::kSse2));
  EXPECT_FALSE(AtLeast(CpuLevel::kAvx2, CpuLevel::kNeon));
  EXPECT_FALSE(AtLeast(CpuLevel::kReference, CpuLevel::kSse2));
}

// What the turn leaves to RotateChroma, case by case: where it decides, its
// pair is RotateChroma's.
TEST(DirectTurnTest, TheTurnDecidesWhereItsBoundAllowsAndNowhereElse) {
  struct Case {
    const char* what;
    float angle;
    bool axis_rule;  // false: the turn without its rule for the axes at 0, to reach the band
    int16_t cb, cr;
    bool decided;
  };
  // The undecided cases are those where a tiny error could change the result. At angle 0 the pair
  // (3, 4) has length 5 and lands next to whole numbers, so truncation hangs on the last bit:
  // RotateChroma gives (2, 4). Tag 2001 is one tenth past the largest track sum, 180 * 10 + 200.
  const Case cases[] = {
      {"zero length: q = 0 gives (0, 0)", 12.5f, true, 0, 0, true},
      {"an ordinary pair", 12.5f, true, 100, 37, true},
      {"at 0 the cr axis is unchanged", 0.0f, true, 0, -2048, true},
      {"at 0 the positive cb axis is unchanged", 0.0f, true, 300, 0, true},
      {"at 0 the negative cb axis turns by 360 in kPi: decided", 0.0f, true, -300, 0, true},
      {"at 0 without the axis rule, the cr axis lies on the correction's edge", 0.0f, false, 0, 5, false},
      {"and so does the negative cr axis (direction pi against 0)", 0.0f, false, 0, -5, false},
      {"at 0 a whole-number length gives whole numbers", 0.0f, true, 3, 4, false},
      {"90 degrees: the axis lands 5e-14 r from 99, outside the margin", AngleOfTag(900), true, 0, 100, true},
      {"-180: the negative cr axis takes -360", AngleOfTag(-1800), true, 0, -100, true},
      {"int16 limits", AngleOfTag(-1234), true, -32768, -32768, true},
      {"beyond 200 degrees every pair goes to RotateChroma", AngleOfTag(2001), true, 100, 37, false},
  };
  for (const Case& c : cases) {
    DirectTurn turn = DirectTurnFor(c.angle);
    if (!c.axis_rule) turn.keeps_axes = false;
    // No decided case has (-1, -1) as its answer, so a turn that reports success without writing
    // the pair fails the comparison.
    ChromaPair got{-1, -1};
    EXPECT_EQ(TurnOfPair(c.cb, c.cr, turn, &got), c.decided) << c.what;
    // Computed for undecided cases too, since the check of TurnChroma needs it; got is compared
    // only where the turn decided.
    const ChromaPair want = RotateChroma(c.cb, c.cr, c.angle);
    if (c.decided) {
      EXPECT_TRUE(got.cb == want.cb && got.cr == want.cr) << c.what;
    }
    // Holds for every case, including those with keeps_axes switched off: clearing it may cost a
    // decision but must not change the pair.
    const ChromaPair through = TurnChroma(c.cb, c.cr, turn);
    EXPECT_TRUE(through.cb == want.cb && through.cr == want.cr) << c.what;
  }
}

// Each half-axis's rule (AxisTurn), which the fast forms take instead of the
// turn, against the turn at every length it covers; and where it holds: on
// every half-axis at the quarter turns (which would go to the double-precision
// turn pixel by pixel without it), nowhere else.
TEST(DirectTurnTest, WholeHalfAxesGiveTheTurnsResultAtEveryLength) {
  const int unit[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  const auto rule = [](int per_r, int step, int r) { return std::clamp(per_r * r + step, -32768, 32767); };
  for (int16_t tag : {0, 900, -900, 1800, -1800, 1, -1, 450, 125, -1234, 2000, -2000}) {
    const DirectTurn turn = DirectTurnFor(AngleOfTag(tag));
    const bool quarter = tag % 900 == 0;
    EXPECT_EQ(turn.any_whole_axis, quarter) << "tag " << tag;
    for (int h = 0; h < 4; ++h) {
      const AxisTurn& axis = turn.axes[h];
      EXPECT_EQ(axis.whole, quarter) << "tag " << tag << ", half-axis " << h;
      if (!axis.whole) continue;
      int wrong = 0;
      for (int r = 1; r <= 32768; ++r) {
        const int cb = unit[h][0] * r, cr = unit[h][1] * r;
        if (cb > 32767 || cr > 32767) continue;
        ChromaPair got{};
        const bool decided = TurnOfPair(static_cast<int16_t>(cb), static_cast<int16_t>(cr), turn, &got);
        wrong += !decided || got.cb != rule(axis.cb_per_r, axis.cb_step, r) ||
                 got.cr != rule(axis.cr_per_r, axis.cr_step, r);
      }
      EXPECT_EQ(wrong, 0) << "tag " << tag << ", half-axis " << h;
    }
  }
}

}  // namespace
