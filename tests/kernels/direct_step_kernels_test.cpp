// The direct step's family: each form against RotateChroma, pixel by pixel.
// RotateChroma takes some 0.8 us a pair, thirty times the plain form: what it
// gives is worked out once and kept for every form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/chroma_rotation.h"
#include "core/correction_setting.h"
#include "core/direct_step.h"
#include "tests/core/grid_reference.h"
#include "tests/kernels/kernel_family.h"
#if defined(QUENLOR_X86)
#include "core/x86/rotate_pixels.h"
#elif defined(QUENLOR_NEON)
#include "core/arm64/rotate_pixels.h"
#endif

namespace {

const KernelFamily& DirectStepFamily() {
  static const KernelFamily family{
      "direct step",
      [](CpuLevel level) { return FormId{reinterpret_cast<const void*>(DirectStepFor(level))}; },
      {
          {CpuLevel::kReference, {reinterpret_cast<const void*>(RotatePixelsReference)}},
#if defined(QUENLOR_X86)
          {CpuLevel::kSse2, {reinterpret_cast<const void*>(RotatePixelsSse2)}},
          {CpuLevel::kAvx2, {reinterpret_cast<const void*>(RotatePixelsAvx2)}},
#elif defined(QUENLOR_NEON)
          {CpuLevel::kNeon, {reinterpret_cast<const void*>(RotatePixelsNeon)}},
#endif
      },
      [] {
        const DirectTurn turn = DirectTurnFor(CorrectionSettingOfTag(KernelBenchFrame::kTag).angle);
        auto pixels = std::make_shared<std::vector<PIXEL_YC>>();
        return std::vector<KernelBench>{
            {"direct step",
             [turn, pixels](CpuLevel level) -> std::function<void()> {
               const RotatePixelsFn form = DirectStepFor(level);
               return [turn, pixels, form] { form(pixels->data(), KernelBenchFrame::kPixels, turn); };
             },
             [pixels] { *pixels = BenchFrame().yc; }},
        };
      },
  };
  return family;
}
const bool registered = RegisterKernelFamily(DirectStepFamily());
QUENLOR_KERNEL_FAMILY_TESTS(DirectStepTest, DirectStepFamily());

// The level's direct step against the RotateChroma loop; the first difference is printed.
int64_t Mismatches(CpuLevel level, const std::vector<PIXEL_YC>& in, float angle, const std::vector<ChromaPair>& want) {
  std::vector<PIXEL_YC> out = in;
  DirectStep(angle, level)(out.data(), static_cast<int32_t>(out.size()));
  int64_t wrong = 0;
  for (size_t k = 0; k < out.size(); ++k) {
    const bool differs = out[k].cb != want[k].cb || out[k].cr != want[k].cr || out[k].y != in[k].y;
    if (differs && wrong == 0) {
      ADD_FAILURE() << CpuLevelName(level) << ": first difference at pair (" << in[k].cb << ", " << in[k].cr
                    << "), angle " << angle << ": want (" << want[k].cb << ", " << want[k].cr << "), got (" << out[k].cb
                    << ", " << out[k].cr << ")";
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

// Rows at a few settings, with what RotateChroma gives them.
struct Round {
  int16_t tag;
  std::vector<PIXEL_YC> pixels;
  std::vector<ChromaPair> want;
};

float AngleOfTag(int16_t tag) { return CorrectionSettingOfTag(tag).angle; }

std::vector<Round> RandomRounds() {
  std::mt19937 random(20261218);
  std::vector<Round> rounds;
  for (int round = 0; round < 8; ++round) {
    // Any 16-bit tag: out-of-range settings reach angles far beyond +-200.
    const auto tag = static_cast<int16_t>(round < 4 ? static_cast<int>(random() % 4001) - 2000
                                                    : static_cast<int>(random() % 65536) - 32768);
    std::vector<PIXEL_YC> pixels(200003);  // not a multiple of any lane count
    for (PIXEL_YC& p : pixels) {
      p = PIXEL_YC{static_cast<int16_t>(random()), static_cast<int16_t>(random()), static_cast<int16_t>(random())};
    }
    std::vector<ChromaPair> want = Reference(pixels, AngleOfTag(tag));
    rounds.push_back(Round{tag, std::move(pixels), std::move(want)});
  }
  return rounds;
}

TEST_P(DirectStepTest, OnRandomPairsAndAngles) {
  static const std::vector<Round> rounds = RandomRounds();
  for (const Round& r : rounds) {
    EXPECT_EQ(Mismatches(level(), r.pixels, AngleOfTag(r.tag), r.want), 0) << "tag " << r.tag;
  }
}

TEST_P(DirectStepTest, OnEdgePairsAndShortRuns) {
  const std::vector<PIXEL_YC> edges = {{1, 0, 0},
                                       {2, 0, 100},
                                       {3, 100, 0},
                                       {4, 0, -100},
                                       {5, -100, 0},
                                       {6, 1, 1},
                                       {7, -1, -1},
                                       {8, 3, 4},
                                       {9, 6, 8},
                                       {10, -2048, 0},
                                       {11, 30000, 30000},
                                       {12, -30000, -30000},
                                       {13, -32768, -32768},
                                       {14, 32767, 32767},
                                       {15, -32768, 0},
                                       {16, 0, -32768},
                                       {17, 0, 32767},
                                       {18, 2047, 2047},
                                       {19, 0, 1},
                                       {20, 1, 0}};
  for (int16_t tag : {0, 900, -900, 1800, -1800, 1, -1, 2000, -2000, 3600, -32768, 32767}) {
    const float angle = AngleOfTag(tag);
    for (size_t n = 1; n <= edges.size(); ++n) {
      const std::vector<PIXEL_YC> run(edges.begin(), edges.begin() + static_cast<std::ptrdiff_t>(n));
      EXPECT_EQ(Mismatches(level(), run, angle, Reference(run, angle)), 0) << "tag " << tag << ", n " << n;
    }
  }
}

// Every pair on the axes and the diagonals, out to the int16 limits, where
// results land on or next to whole numbers.
std::vector<Round> LineRounds() {
  std::vector<PIXEL_YC> lines;
  for (int k = -32768; k <= 32767; ++k) {
    const auto v = static_cast<int16_t>(k);
    const auto w = static_cast<int16_t>(-k == 32768 ? -32768 : -k);
    for (const PIXEL_YC& p : {PIXEL_YC{0, v, 0}, PIXEL_YC{1, 0, v}, PIXEL_YC{2, v, v}, PIXEL_YC{3, v, w}}) {
      lines.push_back(p);
    }
  }
  std::vector<Round> rounds;
  for (int16_t tag : {0, 1, -1, 900, -900, 1800, -1800, 450, -1350, 2000, -2000}) {
    rounds.push_back(Round{tag, lines, Reference(lines, AngleOfTag(tag))});
  }
  return rounds;
}

TEST_P(DirectStepTest, OnTheAxesAndDiagonals) {
  static const std::vector<Round> rounds = LineRounds();
  for (const Round& r : rounds) {
    EXPECT_EQ(Mismatches(level(), r.pixels, AngleOfTag(r.tag), r.want), 0) << "tag " << r.tag;
  }
}

// At the quarter turns the fast forms take whole half-axes and, at angle 0,
// the half-plane cb > 0 from rules, and hand the pairs of whole-number
// length to RotateChroma through a memo of the call: pairs next to the axes,
// lengths next to whole numbers and next to 2^15, where the rule at 0 stops,
// and many pairs of whole-number length, over and over in one run (more than
// the memo's slots, so that they collide, and past a flush of the deferred
// lanes).
std::vector<Round> QuarterTurnRounds() {
  std::mt19937 random(904);
  std::vector<PIXEL_YC> pixels;
  const auto pair = [&](int cb, int cr) {
    pixels.push_back(PIXEL_YC{static_cast<int16_t>(random()), static_cast<int16_t>(cb), static_cast<int16_t>(cr)});
  };
  std::vector<std::pair<int, int>> whole;
  for (int m = 2; m < 60; ++m) {
    for (int n = 1; n < m; ++n) whole.push_back({m * m - n * n, 2 * m * n});  // a^2 + b^2 = (m^2 + n^2)^2
  }
  for (int k = 0; k < 30000; ++k) {
    const auto [a, b] = whole[random() % whole.size()];
    const int sa = random() % 2 ? a : -a, sb = random() % 2 ? b : -b;
    random() % 2 ? pair(sa, sb) : pair(sb, sa);
  }
  for (int k = 0; k < 30000; ++k) {
    const int near = static_cast<int>(random() % 64) - 32, far = static_cast<int16_t>(random());
    random() % 2 ? pair(near, far) : pair(far, near);
  }
  for (int k = 0; k < 20000; ++k) {
    // Lengths around 2^15: cb^2 + cr^2 near 2^30.
    const double phi = (random() % 100000) * 1.5707963 / 100000.0;
    const double length = 32768.0 + static_cast<int>(random() % 64) - 32;
    pair(static_cast<int>(length * std::sin(phi)), std::min(32767, static_cast<int>(length * std::cos(phi))));
  }
  for (int k = 0; k < 20000; ++k) pair(static_cast<int16_t>(random()), static_cast<int16_t>(random()));
  std::vector<Round> rounds;
  for (int16_t tag : {0, 900, -900, 1800, -1800}) {
    rounds.push_back(Round{tag, pixels, Reference(pixels, AngleOfTag(tag))});
  }
  return rounds;
}

TEST_P(DirectStepTest, AtTheQuarterTurns) {
  static const std::vector<Round> rounds = QuarterTurnRounds();
  for (const Round& r : rounds) {
    EXPECT_EQ(Mismatches(level(), r.pixels, AngleOfTag(r.tag), r.want), 0) << "tag " << r.tag;
  }
}

// Every in-range pair, at the settings of the other grid suites and those
// where most pairs land near whole numbers or on the edge of a correction
// (axes at 0, 90 and 180 degrees; -180 meets all three corrections). The
// levels of one setting run one after another, and share its grid.
class ExhaustiveDirectStepGridTest : public testing::TestWithParam<std::tuple<int16_t, CpuLevel>> {};

TEST_P(ExhaustiveDirectStepGridTest, OnEveryInRangePair) {
  const auto [tag, level] = GetParam();
  const float angle = AngleOfTag(tag);
  static float kept_angle;
  static std::unique_ptr<std::vector<ChromaPair>> kept;
  if (!kept || kept_angle != angle) {
    kept.reset();
    kept = std::make_unique<std::vector<ChromaPair>>(GridReference(angle));
    kept_angle = angle;
  }
  std::vector<PIXEL_YC> grid;
  grid.reserve(4096 * 4096);
  for (int cb = -2048; cb < 2048; ++cb) {
    for (int cr = -2048; cr < 2048; ++cr) {
      grid.push_back(PIXEL_YC{static_cast<int16_t>(cb ^ cr), static_cast<int16_t>(cb), static_cast<int16_t>(cr)});
    }
  }
  EXPECT_EQ(Mismatches(level, grid, angle, *kept), 0);
}

INSTANTIATE_TEST_SUITE_P(Tags, ExhaustiveDirectStepGridTest,
                         testing::Combine(testing::Values(0, 1, 125, -1234, 2000, 900, -900, 1800, -1800),
                                          testing::ValuesIn(FormLevels(DirectStepFamily()))),
                         [](const testing::TestParamInfo<ExhaustiveDirectStepGridTest::ParamType>& info) {
                           const int tag = std::get<0>(info.param);
                           return (tag < 0 ? "minus" + std::to_string(-tag) : std::to_string(tag)) + "_" +
                                  CpuLevelName(std::get<1>(info.param));
                         });

}  // namespace
