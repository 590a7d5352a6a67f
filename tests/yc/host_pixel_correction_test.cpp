// The host-YC layer's second way, HostPixelCorrection and its host pairs'
// memo, against RotateChroma: in and out of the memo's range, with and without
// the memo, cold and warm, on one thread and several.
#include "yc/host_pixel_correction.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "core/chroma_rotation.h"
#include "core/correction_setting.h"
#include "tests/common/correction_ways.h"
#include "core/cpu_level.h"
#include "core/direct_step.h"
#include "yc/host_pair_memo.h"
#include "tests/common/test_slices.h"

namespace {

std::vector<PIXEL_YC> Rotated(std::vector<PIXEL_YC> pixels, float angle) {
  for (PIXEL_YC& p : pixels) {
    const ChromaPair r = RotateChroma(p.cb, p.cr, angle);
    p.cb = r.cb;
    p.cr = r.cr;
  }
  return pixels;
}

TEST(HostPairMemoTest, ThreadsFillingTheSameEntriesAtOnceCountEachOnce) {
  // What is counted decides when the memo is given back. The threads start
  // together on the same new pairs, so that they miss the same entries and
  // fill them at once.
  constexpr int kThreads = 4;
  constexpr std::size_t kPairs = 65536;
  const DirectStep step(CorrectionSettingFromTracks(-61, 3).angle, FastestCpuLevel());
  std::vector<PIXEL_YC> input(kPairs), want(kPairs);
  for (std::size_t k = 0; k < kPairs; ++k) {
    input[k] = PIXEL_YC{static_cast<int16_t>(k), static_cast<int16_t>(static_cast<int>(k / 256) * 16 - 2048),
                        static_cast<int16_t>(static_cast<int>(k % 256) * 16 - 2048)};
    const ChromaPair r = RotateChroma(input[k].cb, input[k].cr, step.angle());
    want[k] = PIXEL_YC{input[k].y, r.cb, r.cr};
  }
  for (int round = 0; round < 4; ++round) {
    HostPairMemo memo(PlatformTableMemory());
    ASSERT_TRUE(memo.present());
    std::vector<std::vector<PIXEL_YC>> got(kThreads, input);
    std::vector<std::size_t> filled(kThreads);
    std::atomic<int> ready{0};
    const auto fill = [&](int t) {
      ++ready;
      while (ready.load() < kThreads) {
      }
      filled[t] = memo.RotatePairs(got[t].data(), kPairs, step);
    };
    std::vector<std::thread> others;
    for (int t = 1; t < kThreads; ++t) others.emplace_back(fill, t);
    fill(0);
    for (std::thread& t : others) t.join();
    std::size_t counted = 0;
    for (int t = 0; t < kThreads; ++t) {
      counted += filled[t];
      EXPECT_EQ(std::memcmp(got[t].data(), want.data(), kPairs * sizeof(PIXEL_YC)), 0) << "thread " << t;
    }
    EXPECT_EQ(counted, kPairs) << "round " << round;
  }
}

TEST(HostPixelCorrectionTest, PixelsEqualRotateChromaInAndOutOfTheMemoOnThreads) {
  const std::size_t n = 3 * 65536 + 5;
  std::mt19937 random(5);
  std::vector<PIXEL_YC> input(n);
  for (std::size_t k = 0; k < n; ++k) {
    const bool anywhere = random() % 4 == 0;
    const auto component = [&] {
      return static_cast<int16_t>(anywhere ? static_cast<int>(random() % 65536) - 32768
                                           : static_cast<int>(random() % 4097) - 2048);
    };
    input[k] = PIXEL_YC{static_cast<int16_t>(random()), component(), component()};
  }
  input[0] = PIXEL_YC{1, -2048, 2048};
  input[1] = PIXEL_YC{2, 2049, -2049};
  const CorrectionSetting setting = CorrectionSettingFromTracks(150, -7);
  const std::vector<PIXEL_YC> want = Rotated(input, setting.angle);
  for (CpuLevel level : CpuLevels()) {
    for (const Way& way : kWays) {
      ThreadedSlices threads(way.threads);
      HostPixelCorrection correction(setting, level, way.use_memo, MemoryOf(way));
      EXPECT_EQ(correction.has_memo(), way.use_memo && !way.refusing_memory) << way.name;
      for (const char* pass : {"cold", "warm"}) {
        std::vector<PIXEL_YC> got = input;
        correction.CorrectPixels(got.data(), n, threads);
        EXPECT_EQ(std::memcmp(got.data(), want.data(), n * sizeof(PIXEL_YC)), 0)
            << CpuLevelName(level) << ", " << way.name << ", " << pass;
      }
    }
  }
}

TEST(HostPixelCorrectionTest, TheMemoIsGivenBackOnceABusyFrameOrTheRunFillsTooMuch) {
  // Frames of 65,536 pixels cycling through `fresh` pairs of the memo's range
  // not met before: a frame with most pairs new, or a run past
  // HostPairMemo::kMostEntriesWorthKeeping entries, gives the memo back, and
  // the pixels stay the same bytes without it.
  constexpr std::size_t kPixels = 65536;
  const CorrectionSetting setting = CorrectionSettingFromTracks(-20, 9);
  struct Case {
    const char* name;
    std::vector<std::size_t> fresh;  // each frame's new pairs
    std::vector<bool> kept;          // the memo after each frame
  };
  const Case cases[] = {
      {"quiet frames, then a busy one", {1000, 1000, 40000, 1000}, {true, true, false, false}},
      {"the run fills too much", {30000, 30000, 30000}, {true, true, false}},
  };
  for (const Case& c : cases) {
    CallingThreadOnly thread;
    const int held = g_blocks_held;
    HostPixelCorrection correction(setting, CpuLevel::kReference, true, CountingMemory());
    std::size_t first = 0;
    for (std::size_t f = 0; f < c.fresh.size(); ++f) {
      std::vector<PIXEL_YC> frame(kPixels);
      for (std::size_t k = 0; k < kPixels; ++k) {
        const std::size_t pair = first + k % c.fresh[f];
        frame[k] = PIXEL_YC{static_cast<int16_t>(k), static_cast<int16_t>(static_cast<int>(pair / 4097) - 2048),
                            static_cast<int16_t>(static_cast<int>(pair % 4097) - 2048)};
      }
      first += c.fresh[f];
      const std::vector<PIXEL_YC> want = Rotated(frame, setting.angle);
      correction.CorrectPixels(frame.data(), kPixels, thread);
      EXPECT_EQ(std::memcmp(frame.data(), want.data(), kPixels * sizeof(PIXEL_YC)), 0) << c.name << ", frame " << f;
      EXPECT_EQ(correction.has_memo(), c.kept[f]) << c.name << ", frame " << f;
      EXPECT_EQ(g_blocks_held - held, c.kept[f] ? 1 : 0) << c.name << ", frame " << f;
    }
  }
}

}  // namespace
