// Each level's direct step, pixel by pixel: the plain form against
// RotateChroma, every other form against the plain one (which costs a
// thirtieth of RotateChroma's time, so that the levels share its proof).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "chroma_rotation.h"
#include "correction_setting.h"
#include "direct_step.h"
#include "grid_reference.h"
#include "kernel_levels.h"

namespace {

// The level's direct step against the RotateChroma loop; the first difference is printed.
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

// What the level's form must give: RotateChroma's pairs for the plain form,
// the plain form's for the others.
std::vector<ChromaPair> Reference(CpuLevel level, const std::vector<PIXEL_YC>& in, float angle) {
  std::vector<ChromaPair> want;
  want.reserve(in.size());
  if (DirectStepFor(level) == &RotatePixelsReference) {
    for (const PIXEL_YC& p : in) want.push_back(RotateChroma(p.cb, p.cr, angle));
  } else {
    std::vector<PIXEL_YC> plain = in;
    RotatePixelsReference(plain.data(), static_cast<int32_t>(plain.size()), DirectTurnFor(angle));
    for (const PIXEL_YC& p : plain) want.push_back(ChromaPair{p.cb, p.cr});
  }
  return want;
}

float AngleOfTag(int16_t tag) { return CorrectionSettingOfTag(tag).angle; }

TEST_P(KernelTest, DirectStepOnRandomPairsAndAngles) {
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
    EXPECT_EQ(Mismatches(level(), pixels, angle, Reference(level(), pixels, angle)), 0) << "tag " << tag;
  }
}

TEST_P(KernelTest, DirectStepOnEdgePairsAndShortRuns) {
  const std::vector<PIXEL_YC> edges = {
      {1, 0, 0},          {2, 0, 100},        {3, 100, 0},         {4, 0, -100},       {5, -100, 0},
      {6, 1, 1},          {7, -1, -1},        {8, 3, 4},           {9, 6, 8},          {10, -2048, 0},
      {11, 30000, 30000}, {12, -30000, -30000}, {13, -32768, -32768}, {14, 32767, 32767}, {15, -32768, 0},
      {16, 0, -32768},    {17, 0, 32767},     {18, 2047, 2047},    {19, 0, 1},         {20, 1, 0}};
  for (int16_t tag : {0, 900, -900, 1800, -1800, 1, -1, 2000, -2000, 3600, -32768, 32767}) {
    const float angle = AngleOfTag(tag);
    for (size_t n = 1; n <= edges.size(); ++n) {
      const std::vector<PIXEL_YC> run(edges.begin(), edges.begin() + static_cast<std::ptrdiff_t>(n));
      EXPECT_EQ(Mismatches(level(), run, angle, Reference(level(), run, angle)), 0) << "tag " << tag << ", n " << n;
    }
  }
}

// Every pair on the axes and the diagonals, out to the int16 limits, where
// results land on or next to whole numbers.
TEST_P(KernelTest, DirectStepOnTheAxesAndDiagonals) {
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
    EXPECT_EQ(Mismatches(level(), lines, angle, Reference(level(), lines, angle)), 0) << "tag " << tag;
  }
}

// Every in-range pair, at the settings of the other grid suites and those
// where most pairs land near whole numbers or on the edge of a correction
// (axes at 0, 90 and 180 degrees; -180 meets all three corrections).
TEST_P(ExhaustiveKernelTest, DirectStepOnEveryInRangePair) {
  std::vector<PIXEL_YC> grid;
  grid.reserve(4096 * 4096);
  for (int cb = -2048; cb < 2048; ++cb) {
    for (int cr = -2048; cr < 2048; ++cr) {
      grid.push_back(PIXEL_YC{static_cast<int16_t>(cb ^ cr), static_cast<int16_t>(cb), static_cast<int16_t>(cr)});
    }
  }
  for (int16_t tag : {0, 1, 125, -1234, 2000, 900, -900, 1800, -1800}) {
    const float angle = AngleOfTag(tag);
    const std::vector<ChromaPair> want =
        DirectStepFor(level()) == &RotatePixelsReference ? GridReference(angle) : Reference(level(), grid, angle);
    EXPECT_EQ(Mismatches(level(), grid, angle, want), 0) << "tag " << tag;
  }
}

}  // namespace
