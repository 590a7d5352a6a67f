// The memo's policy on counts: which path each level's costs choose for
// windows of each kind, and how a sequence of frames of changing kinds is
// walked (a frame here is the counts of its windows, as the walk meets them,
// and the ticks they would take).

#include "memo_policy.h"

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

TEST(MemoPolicyTest, EachLevelsCostsChooseThePathTheyShouldOnEachKindOfWindow) {
  struct Case {
    const char* kind;
    MemoCounts window;
    bool reference, sse2, avx2;  // whether the memo pays there
  };
  const Case cases[] = {
      {"warm photograph", kWarmPhotograph, true, true, true},
      {"photograph at a new setting, later rows", kNewPhotographLater, true, true, true},
      {"noise", kNoise, false, false, false},
      {"grain at a new setting", kNewGrain, true, false, false},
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
FrameOutcome Walk(const std::vector<MemoCounts>& windows, const MemoCosts& costs, bool trusted,
                  uint64_t memo_ticks = 5) {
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
    if (!judge.KeepsMemoAfter(window, memo_ticks * static_cast<uint64_t>(window.pixels()))) {
      return FrameOutcome{memo_windows, false};
    }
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

TEST(MemoPolicyTest, FramesOfChangingKindsTakeTheMemoWhereItPaysAndLoseAtMostAWindowElsewhere) {
  const MemoCosts costs = MemoCostsFor(CpuLevel::kAvx2);
  const auto noise = Frame(kNoise, kNoise);
  const auto new_photograph = Frame(kNewPhotographFirst, kNewPhotographLater);
  const auto warm_photograph = Frame(kWarmPhotograph, kWarmPhotograph);
  bool trusted = true;  // a fresh rotator trusts its memo
  auto run = [&](const std::vector<MemoCounts>& frame) {
    const FrameOutcome outcome = Walk(frame, costs, trusted);
    trusted = outcome.trusted_after;
    return outcome.memo_windows;
  };
  // Noise: each frame leaves the memo after its first window, trusted or not.
  for (int f = 0; f < 4; ++f) EXPECT_EQ(run(noise), 1) << "noise frame " << f;
  EXPECT_FALSE(trusted);
  // Noise turns to a photograph: its first rows at the new setting miss too
  // much for an untrusted frame, which fills them; the next frame finds them
  // and keeps the memo to the end.
  EXPECT_EQ(run(new_photograph), 1);
  EXPECT_EQ(run(warm_photograph), kWindows - 1);
  EXPECT_TRUE(trusted);
  // Trusted, a new setting's first rows do not make the walk leave.
  EXPECT_EQ(run(new_photograph), kWindows - 1);
  EXPECT_TRUE(trusted);
  // A fooler alternating noise and a warm photograph: every frame takes its
  // better path but for one window.
  for (int f = 0; f < 6; ++f) {
    EXPECT_EQ(run(noise), 1) << "noise frame " << f;
    EXPECT_EQ(run(warm_photograph), kWindows - 1) << "photograph frame " << f;
  }
}

TEST(MemoPolicyTest, AFrameThatTurnsToNoiseHalfwayLeavesTheMemoThere) {
  std::vector<MemoCounts> frame(kWindows, kWarmPhotograph);
  for (int w = kWindows / 2; w < kWindows; ++w) frame[w] = kNoise;
  const FrameOutcome outcome = Walk(frame, MemoCostsFor(CpuLevel::kSse2), true);
  EXPECT_EQ(outcome.memo_windows, kWindows / 2);  // one window timed the direct step
  EXPECT_FALSE(outcome.trusted_after);
}

// At the reference level the direct step is slow: the memo keeps even grain.
TEST(MemoPolicyTest, TheReferenceLevelKeepsTheMemoOnGrain) {
  const FrameOutcome outcome = Walk(Frame(kNewGrain, kNewGrain), MemoCostsFor(CpuLevel::kReference), false);
  EXPECT_EQ(outcome.memo_windows, kWindows - 1);
  EXPECT_TRUE(outcome.trusted_after);
}

// Hits that wait on far memory: the counts say the memo pays, the ticks say
// otherwise. The probe, then the timed direct window, then two windows of
// hits, and the walk leaves; a new setting's first rows, missing, are not
// held to the clock, and hits as fast as the direct step keep the memo.
TEST(MemoPolicyTest, HitsSlowerThanTheDirectStepLeaveTheMemoAfterTwoTimedWindows) {
  const MemoCosts costs = MemoCostsFor(CpuLevel::kAvx2);
  const FrameOutcome far = Walk(Frame(kWarmPhotograph, kWarmPhotograph), costs, true, 17);
  EXPECT_EQ(far.memo_windows, 1 + kLeastTimedWindows);
  EXPECT_FALSE(far.trusted_after);
  EXPECT_EQ(Walk(Frame(kWarmPhotograph, kWarmPhotograph), costs, true, kDirectTicks).memo_windows, kWindows - 1);
  std::vector<MemoCounts> new_setting(kWindows, kWarmPhotograph);
  for (int w = 0; w < 8; ++w) new_setting[w] = kNewPhotographFirst;
  // the probe, the direct window, six windows missing, then two timed
  EXPECT_EQ(Walk(new_setting, costs, true, 17).memo_windows, 1 + 6 + kLeastTimedWindows);
}

TEST(MemoPolicyTest, WindowsAreAbout1In1024OfTheFrameAndNeverTiny) {
  EXPECT_EQ(MemoWindowPixels(1920 * 1080), 1920 * 1080 / 1024);
  EXPECT_EQ(MemoWindowPixels(3840 * 2160), 3840 * 2160 / 1024);
  EXPECT_EQ(MemoWindowPixels(640 * 360), kLeastWindowPixels);
  EXPECT_EQ(MemoWindowPixels(0), kLeastWindowPixels);
}

}  // namespace
