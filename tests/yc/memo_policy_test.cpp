// The memo's policy on counts: which path each level's costs choose for
// windows of each kind, and how a sequence of frames of changing kinds is
// walked (a frame here is the counts of its windows, as the walk meets them,
// and the ticks they would take).

#include "yc/memo_policy.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int64_t kWindow = 2048;

// Windows of each kind: a warm photograph (every pixel hits), a photograph at
// a new setting (its first windows miss more: pairs met for the first time),
// noise and every pair distinct (every pixel misses), film grain at a new
// setting, a test pattern with a third of its pixels outside the memo.
MemoCounts Window(int64_t hits_per_mille, int64_t outside_per_mille = 0) {
  MemoCounts window;
  window.outside = kWindow * outside_per_mille / 1000;
  window.hits = (kWindow - window.outside) * hits_per_mille / 1000;
  window.misses = kWindow - window.outside - window.hits;
  return window;
}
const MemoCounts kWarmPhotograph = Window(1000);
const MemoCounts kNewPhotographFirst = Window(850);
const MemoCounts kNewPhotographLater = Window(985);
const MemoCounts kNoise = Window(0);
const MemoCounts kNewGrain = Window(600);
const MemoCounts kWarmPattern = Window(1000, 333);

// The counts price a miss as a photograph's (near its neighbours): they let
// noise go at once, and leave grain to the clock where its misses might pay.
TEST(MemoPolicyTest, EachLevelsCostsChooseThePathTheyShouldOnEachKindOfWindow) {
  struct Case {
    const char* kind;
    MemoCounts window;
    bool reference, sse2, avx2;  // whether the memo pays there
  };
  const Case cases[] = {
      {"warm photograph", kWarmPhotograph, true, true, true},
      {"photograph at a new setting, first rows", kNewPhotographFirst, true, true, true},
      {"photograph at a new setting, later rows", kNewPhotographLater, true, true, true},
      {"noise", kNoise, false, false, false},
      {"grain at a new setting", kNewGrain, true, true, false},
      {"warm test pattern", kWarmPattern, true, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MemoPays(c.window, MemoCostsFor(CpuLevel::kReference)), c.reference) << c.kind;
    EXPECT_EQ(MemoPays(c.window, MemoCostsFor(CpuLevel::kSse2)), c.sse2) << c.kind;
    EXPECT_EQ(MemoPays(c.window, MemoCostsFor(CpuLevel::kAvx2)), c.avx2) << c.kind;
  }
  EXPECT_TRUE(MemoPays(MemoCounts{}, MemoCostsFor(CpuLevel::kAvx2))) << "nothing met, nothing lost";
}

// A frame's windows as the walk judges them: how many go through the memo
// (the rest take the direct step), and the verdict left for the next frame.
// Ticks a pixel: `memo_ticks` through the memo, 10 by the direct step; the
// timed window of the direct step is one of the frame's windows, as in the
// walk.
struct FrameOutcome {
  int memo_windows;
  bool trusted_after;
};
constexpr uint64_t kDirectTicks = 10;
// Ticks a pixel through the memo: a hit 5 (a photograph's, near one another)
// unless said otherwise, a miss 60 (noise's, far apart).
struct Ticks {
  uint64_t hit = 5, miss = 60, outside = 11;
  uint64_t Of(const MemoCounts& c) const {
    return hit * static_cast<uint64_t>(c.hits) + miss * static_cast<uint64_t>(c.misses) +
           outside * static_cast<uint64_t>(c.outside);
  }
};
FrameOutcome Walk(const std::vector<MemoCounts>& windows, const MemoCosts& costs, bool trusted, Ticks ticks = {}) {
  MemoJudge judge(costs, trusted);
  int memo_windows = 0;
  bool direct_window = false;
  for (const MemoCounts& window : windows) {
    if (direct_window) {
      judge.TimedDirectWindow(window.pixels(), kDirectTicks * static_cast<uint64_t>(window.pixels()));
      direct_window = false;
      continue;
    }
    ++memo_windows;
    if (!judge.KeepsMemoAfter(window, ticks.Of(window))) return FrameOutcome{memo_windows, false};
    direct_window = judge.WantsDirectWindow();
  }
  return FrameOutcome{memo_windows, judge.MemoPaid(MemoCounts{})};
}

constexpr int kWindows = 1024;
std::vector<MemoCounts> Frame(MemoCounts first, MemoCounts rest) {
  std::vector<MemoCounts> windows(kWindows, rest);
  windows[0] = first;
  return windows;
}

TEST(MemoPolicyTest, FramesOfChangingKindsTakeTheMemoWhereItPaysAndLoseAFewWindowsElsewhere) {
  const auto noise = Frame(kNoise, kNoise);
  const auto new_photograph = Frame(kNewPhotographFirst, kNewPhotographLater);
  const auto warm_photograph = Frame(kWarmPhotograph, kWarmPhotograph);
  for (CpuLevel level : {CpuLevel::kSse2, CpuLevel::kAvx2}) {
    const MemoCosts costs = MemoCostsFor(level);
    bool trusted = true;  // a fresh rotator trusts its memo
    auto run = [&](const std::vector<MemoCounts>& frame) {
      const FrameOutcome outcome = Walk(frame, costs, trusted);
      trusted = outcome.trusted_after;
      return outcome.memo_windows;
    };
    // Noise after a photograph: its counts make the walk leave after the
    // probe, or (at SSE2, where a photograph's misses would still pay) its
    // clock on the first timed window, a clear loss; the frames after it, no
    // longer trusting the memo, leave after the probe.
    const int first_noise = level == CpuLevel::kAvx2 ? 1 : kWindowsBeforeDirect + 1;
    EXPECT_EQ(run(noise), first_noise) << CpuLevelName(level);
    EXPECT_FALSE(trusted);
    for (int f = 0; f < 3; ++f) EXPECT_EQ(run(noise), 1) << CpuLevelName(level) << ", noise frame " << f;
    // Noise turns to a photograph at a new setting: its first frame takes the
    // memo (all but the timed direct window), and it is trusted again.
    EXPECT_EQ(run(new_photograph), kWindows - 1) << CpuLevelName(level);
    EXPECT_TRUE(trusted);
    EXPECT_EQ(run(warm_photograph), kWindows - 1) << CpuLevelName(level);
    // A fooler alternating noise and a warm photograph: each frame takes its
    // better path but for a few windows of a thousand.
    for (int f = 0; f < 6; ++f) {
      EXPECT_LE(run(noise), first_noise) << CpuLevelName(level) << ", noise frame " << f;
      EXPECT_EQ(run(warm_photograph), kWindows - 1) << CpuLevelName(level) << ", photograph frame " << f;
    }
  }
}

TEST(MemoPolicyTest, AFrameThatTurnsToNoiseHalfwayLeavesTheMemoThere) {
  std::vector<MemoCounts> frame(kWindows, kWarmPhotograph);
  for (int w = kWindows / 2; w < kWindows; ++w) frame[w] = kNoise;
  for (CpuLevel level : {CpuLevel::kSse2, CpuLevel::kAvx2}) {
    const FrameOutcome outcome = Walk(frame, MemoCostsFor(level), true);
    // by its counts, or by the clock within two blocks of timed windows
    EXPECT_GE(outcome.memo_windows, kWindows / 2) << CpuLevelName(level);
    EXPECT_LE(outcome.memo_windows, kWindows / 2 + 2 * kLeastTimedWindows) << CpuLevelName(level);
    EXPECT_FALSE(outcome.trusted_after);
  }
}

// At the reference level the direct step is slow: its walk is judged by the
// counts alone, eight windows at a time, whatever a clock would say (here
// hits and misses slower than the direct step). Grain at a new setting,
// whose first rows miss nearly as often as noise but less and less, keeps
// the memo, trusted or not; every pair distinct leaves it after two blocks.
TEST(MemoPolicyTest, TheReferenceLevelKeepsTheMemoOnGrainAndLeavesItOnNoise) {
  const MemoCosts costs = MemoCostsFor(CpuLevel::kReference);
  std::vector<MemoCounts> grain(kWindows, kNewGrain);
  for (int w = 0; w < 64; ++w) grain[w] = Window(5 + 600 * w / 64);
  for (bool trusted : {true, false}) {
    const FrameOutcome outcome = Walk(grain, costs, trusted, Ticks{12, 60});
    EXPECT_EQ(outcome.memo_windows, kWindows) << trusted;
    EXPECT_TRUE(outcome.trusted_after) << trusted;
    EXPECT_EQ(Walk(Frame(kNoise, kNoise), costs, trusted).memo_windows, 2 * kLeastTimedWindows) << trusted;
  }
}

// Hits that wait on far memory: the counts say the memo pays, the clock
// says otherwise, after the first block of timed windows; hits a little
// slower than the direct step (within 1/8) keep the memo.
TEST(MemoPolicyTest, HitsSlowerThanTheDirectStepLeaveTheMemoAfterTheTimedWindows) {
  const MemoCosts costs = MemoCostsFor(CpuLevel::kAvx2);
  const FrameOutcome far = Walk(Frame(kWarmPhotograph, kWarmPhotograph), costs, true, Ticks{12});
  EXPECT_EQ(far.memo_windows, kWindowsBeforeDirect + kLeastTimedWindows);
  EXPECT_FALSE(far.trusted_after);
  EXPECT_EQ(Walk(Frame(kWarmPhotograph, kWarmPhotograph), costs, true, Ticks{11}).memo_windows, kWindows - 1);
}

// A new setting on a frame of a few thousand colours: its first rows miss
// often, each miss far away, and the clock finds them slower than the direct
// step; but their share of misses keeps falling (the rows after them hit
// what they filled), so the walk keeps the memo. Grain, whose share stays,
// leaves it after the first blocks.
TEST(MemoPolicyTest, MissesThatFallBlockByBlockKeepTheMemoThoseThatStayLeaveIt) {
  const MemoCosts costs = MemoCostsFor(CpuLevel::kSse2);
  std::vector<MemoCounts> colours(kWindows, kWarmPhotograph);
  for (int w = 0; w < 32; ++w) colours[w] = Window(1000 - 300 * (32 - w) / 32);
  // a miss 40 ticks: the first windows slower than the direct step, not twice
  EXPECT_EQ(Walk(colours, costs, true, Ticks{5, 40}).memo_windows, kWindows - 1);
  const FrameOutcome grain = Walk(Frame(kNewGrain, kNewGrain), costs, true, Ticks{5, 40});
  EXPECT_LE(grain.memo_windows, kWindowsBeforeDirect + 2 * kLeastTimedWindows);
  EXPECT_FALSE(grain.trusted_after);
}

TEST(MemoPolicyTest, WindowsAreAbout1In1024OfTheFrameAndNeverTiny) {
  EXPECT_EQ(MemoWindowPixels(1920 * 1080), 1920 * 1080 / 1024);
  EXPECT_EQ(MemoWindowPixels(3840 * 2160), 3840 * 2160 / 1024);
  EXPECT_EQ(MemoWindowPixels(640 * 360), kLeastWindowPixels);
  EXPECT_EQ(MemoWindowPixels(0), kLeastWindowPixels);
}

}  // namespace
