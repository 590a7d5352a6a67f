#include "direct_step.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "chroma_rotation.h"
#include "correction_setting.h"
#include "grid_reference.h"

namespace {

// The fast levels: all but the plain loop.
std::span<const CpuLevel> FastLevels() { return CpuLevels().subspan(1); }

// A level's direct step against the RotateChroma loop, pixel by pixel.
int64_t Mismatches(CpuLevel level, const std::vector<PIXEL_YC>& in, float angle, const std::vector<ChromaPair>& want) {
  std::vector<PIXEL_YC> out = in;
  DirectStep(angle, level)(out.data(), static_cast<int32_t>(out.size()));
  int64_t wrong = 0;
  for (size_t k = 0; k < out.size(); ++k) {
    const bool differs = out[k].cb != want[k].cb || out[k].cr != want[k].cr || out[k].y != in[k].y;
    if (differs && wrong == 0) {
      ADD_FAILURE() << CpuLevelName(level) << ": first difference at pair (" << in[k].cb << ", " << in[k].cr
                    << "), angle " << angle << ": want (" << want[k].cb << ", " << want[k].cr << "), got ("
                    << out[k].cb << ", " << out[k].cr << ")";
    }
    wrong += differs;
  }
  return wrong;
}

std::vector<ChromaPair> Reference(const std::vector<PIXEL_YC>& in, float angle) {
  std::vector<ChromaPair> want;
  want.reserve(in.size());
  for (const PIXEL_YC& p : in) want.push_back(RotateChroma(p.cb, p.cr, angle));
  return want;
}

float AngleOfTag(int16_t tag) { return CorrectionSettingOfTag(tag).angle; }

TEST(CpuLevelTest, TheFastestIsOneOfTheLevels) {
  const auto levels = CpuLevels();
  ASSERT_GE(levels.size(), 1u);
  EXPECT_EQ(levels.front(), CpuLevel::kReference);
  EXPECT_EQ(FastestCpuLevel(), levels.back());
  for (CpuLevel level : levels) std::printf("CPU level: %s\n", CpuLevelName(level));
}

// The plain form at kReference: a forced reference level runs no SIMD code.
TEST(CpuLevelTest, TheReferenceLevelRunsThePlainDirectStep) {
  EXPECT_EQ(DirectStepFor(CpuLevel::kReference), &RotatePixelsReference);
  for (CpuLevel level : FastLevels()) EXPECT_NE(DirectStepFor(level), &RotatePixelsReference) << CpuLevelName(level);
}

TEST(CpuLevelTest, QuenlorCpuValuesChooseEachLevelAndRefuseOthers) {
  std::string error;
  for (CpuLevel level : CpuLevels()) EXPECT_EQ(ParseCpuLevel(CpuLevelName(level), &error), level);
  EXPECT_EQ(ParseCpuLevel(nullptr, &error), FastestCpuLevel());
  EXPECT_EQ(ParseCpuLevel("", &error), FastestCpuLevel());
  for (const char* bad : {"sse3", "AVX2", "avx2 "}) {
    error.clear();
    EXPECT_EQ(ParseCpuLevel(bad, &error), std::nullopt) << bad;
    EXPECT_NE(error.find("names no CPU level"), std::string::npos) << error;
  }
  // A level of the other architecture is known but never run here.
  const char* elsewhere = FastestCpuLevel() == CpuLevel::kNeon ? "sse2" : "neon";
  for (const char* absent : {FastestCpuLevel() != CpuLevel::kAvx2 ? "avx2" : elsewhere, elsewhere}) {
    error.clear();
    EXPECT_EQ(ParseCpuLevel(absent, &error), std::nullopt) << absent;
    EXPECT_NE(error.find("not supported by this CPU"), std::string::npos) << error;
  }
}

class FullGridKernelTest : public testing::TestWithParam<int16_t> {};

TEST_P(FullGridKernelTest, EveryKernelGivesRotateChromaForEveryInRangePair) {
  const float angle = AngleOfTag(GetParam());
  std::vector<PIXEL_YC> grid;
  grid.reserve(4096 * 4096);
  for (int cb = -2048; cb < 2048; ++cb) {
    for (int cr = -2048; cr < 2048; ++cr) {
      grid.push_back(PIXEL_YC{static_cast<int16_t>(cb ^ cr), static_cast<int16_t>(cb), static_cast<int16_t>(cr)});
    }
  }
  const std::vector<ChromaPair> want = GridReference(angle);
  for (CpuLevel level : CpuLevels()) EXPECT_EQ(Mismatches(level, grid, angle, want), 0) << CpuLevelName(level);
}

// The settings of the other grid suites, and those where most pairs land near
// whole numbers or on the edge of a correction (axes at 0, 90 and 180 degrees;
// -180 meets all three corrections).
INSTANTIATE_TEST_SUITE_P(Tags, FullGridKernelTest, testing::Values(0, 1, 125, -1234, 2000, 900, -900, 1800, -1800));

TEST(DirectStepTest, EveryKernelGivesRotateChromaOnRandomPairsAndAngles) {
  std::mt19937 random(20261218);
  for (int round = 0; round < 8; ++round) {
    // Any 16-bit tag: out-of-range settings reach angles far beyond +-200.
    const auto tag = static_cast<int16_t>(round < 4 ? static_cast<int>(random() % 4001) - 2000
                                                    : static_cast<int>(random() % 65536) - 32768);
    const float angle = AngleOfTag(tag);
    std::vector<PIXEL_YC> pixels(200003);  // not a multiple of any lane count
    for (PIXEL_YC& p : pixels) {
      p = PIXEL_YC{static_cast<int16_t>(random()), static_cast<int16_t>(random()), static_cast<int16_t>(random())};
    }
    const std::vector<ChromaPair> want = Reference(pixels, angle);
    for (CpuLevel level : CpuLevels()) {
      EXPECT_EQ(Mismatches(level, pixels, angle, want), 0) << CpuLevelName(level) << " at tag " << tag;
    }
  }
}

TEST(DirectStepTest, EveryKernelGivesRotateChromaOnEdgePairsAndShortRuns) {
  const std::vector<PIXEL_YC> edges = {
      {1, 0, 0},          {2, 0, 100},        {3, 100, 0},         {4, 0, -100},       {5, -100, 0},
      {6, 1, 1},          {7, -1, -1},        {8, 3, 4},           {9, 6, 8},          {10, -2048, 0},
      {11, 30000, 30000}, {12, -30000, -30000}, {13, -32768, -32768}, {14, 32767, 32767}, {15, -32768, 0},
      {16, 0, -32768},    {17, 0, 32767},     {18, 2047, 2047},    {19, 0, 1},         {20, 1, 0}};
  for (int16_t tag : {0, 900, -900, 1800, -1800, 1, -1, 2000, -2000, 3600, -32768, 32767}) {
    const float angle = AngleOfTag(tag);
    for (size_t n = 1; n <= edges.size(); ++n) {
      const std::vector<PIXEL_YC> run(edges.begin(), edges.begin() + static_cast<std::ptrdiff_t>(n));
      const std::vector<ChromaPair> want = Reference(run, angle);
      for (CpuLevel level : CpuLevels()) {
        EXPECT_EQ(Mismatches(level, run, angle, want), 0) << CpuLevelName(level) << " at tag " << tag << ", n " << n;
      }
    }
  }
}

// Every pair on the axes and the diagonals, out to the int16 limits, where
// results land on or next to whole numbers.
TEST(DirectStepTest, EveryKernelGivesRotateChromaOnTheAxesAndDiagonals) {
  std::vector<PIXEL_YC> lines;
  for (int k = -32768; k <= 32767; ++k) {
    const auto v = static_cast<int16_t>(k);
    const auto w = static_cast<int16_t>(-k == 32768 ? -32768 : -k);
    for (const PIXEL_YC& p : {PIXEL_YC{0, v, 0}, PIXEL_YC{1, 0, v}, PIXEL_YC{2, v, v}, PIXEL_YC{3, v, w}}) {
      lines.push_back(p);
    }
  }
  for (int16_t tag : {0, 1, -1, 900, -900, 1800, -1800, 450, -1350, 2000, -2000}) {
    const float angle = AngleOfTag(tag);
    const std::vector<ChromaPair> want = Reference(lines, angle);
    for (CpuLevel level : CpuLevels()) {
      EXPECT_EQ(Mismatches(level, lines, angle, want), 0) << CpuLevelName(level) << " at tag " << tag;
    }
  }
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
    ChromaPair got{-1, -1};
    EXPECT_EQ(TurnOfPair(c.cb, c.cr, turn, &got), c.decided) << c.what;
    const ChromaPair want = RotateChroma(c.cb, c.cr, c.angle);
    if (c.decided) {
      EXPECT_TRUE(got.cb == want.cb && got.cr == want.cr) << c.what;
    }
    const ChromaPair through = TurnChroma(c.cb, c.cr, turn);
    EXPECT_TRUE(through.cb == want.cb && through.cr == want.cr) << c.what;
  }
}

}  // namespace
