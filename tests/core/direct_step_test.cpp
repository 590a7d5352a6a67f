#include "direct_step.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "chroma_rotation.h"
#include "chroma_rotator.h"
#include "correction_setting.h"
#include "rotation_kernels.h"

namespace {

// The fast levels: all but the plain loop, which is the reference itself.
std::span<const CpuLevel> FastLevels() { return CpuLevels().subspan(1); }

// A level's direct step against the plain RotateChroma loop, pixel by pixel.
int64_t Mismatches(CpuLevel level, const std::vector<PIXEL_YC>& in, float angle, const std::vector<ChromaPair>& want) {
  std::vector<PIXEL_YC> out = in;
  DirectStepFor(level)(out.data(), static_cast<int32_t>(out.size()), angle);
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

// The plain forms at kReference, in every family the core has: a forced
// reference level runs no SIMD code.
TEST(CpuLevelTest, TheReferenceLevelRunsThePlainFormOfEveryFamily) {
  const RotationKernels kernels = RotationKernelsFor(CpuLevel::kReference);
  EXPECT_EQ(kernels.direct_step, &RotatePixelsReference);
  EXPECT_EQ(kernels.table_hits, &RotateRunOfHitsPlain);
  EXPECT_EQ(ChromaRotator(CpuLevel::kReference).kernels().table_hits, &RotateRunOfHitsPlain);
  for (CpuLevel level : FastLevels()) {
    EXPECT_NE(RotationKernelsFor(level).direct_step, &RotatePixelsReference) << CpuLevelName(level);
    // The run of table hits has a fast form on x86 only.
    if (level != CpuLevel::kNeon) {
      EXPECT_NE(RotationKernelsFor(level).table_hits, &RotateRunOfHitsPlain) << CpuLevelName(level);
    }
  }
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
  const std::vector<ChromaPair> want = Reference(grid, angle);
  for (CpuLevel level : FastLevels()) EXPECT_EQ(Mismatches(level, grid, angle, want), 0) << CpuLevelName(level);
}

INSTANTIATE_TEST_SUITE_P(Tags, FullGridKernelTest, testing::Values(0, 1, 125, -1234, 2000));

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
    for (CpuLevel level : FastLevels()) {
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
      for (CpuLevel level : FastLevels()) {
        EXPECT_EQ(Mismatches(level, run, angle, want), 0) << CpuLevelName(level) << " at tag " << tag << ", n " << n;
      }
    }
  }
}

}  // namespace
