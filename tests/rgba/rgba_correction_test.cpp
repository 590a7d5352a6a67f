/*
 * Holds CorrectFrame to the per-pixel Definition when several threads share one RgbaCorrection,
 * and checks the sizes it must refuse. The reference is computed once from the same random frame
 * and tag, then compared byte by byte with what the threads wrote together. A refused size has to
 * return false and leave the output as it was.
 */
#include "rgba/rgba_correction.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

#include "tests/rgba/rgba_frames.h"

namespace {

using rgba_frames::Definition;
using rgba_frames::DifferingBytes;
using rgba_frames::RandomFrame;

// Several threads on different rows of one frame through one object, as
// MLT's slice threads call one instance: exact on every row (ThreadSanitizer
// runs this too).
TEST(RgbaCorrectionTest, SlicesOfOneFrameOnSeveralThreadsAtOnce) {
  constexpr int32_t w = 512, h = 256, kThreads = 4;
  const std::vector<uint8_t> in = RandomFrame(w, h, 11);
  RgbaCorrection correction(FastestCpuLevel());
  correction.SetTag(-734);
  const std::vector<uint8_t> want = Definition(in, -734);
  for (int pass = 0; pass < 3; ++pass) {
    std::vector<uint8_t> out(in.size());
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        // Neighbouring slices share the same bound, so no row is missed or written twice: with 256
        // rows, thread 1 takes 64 up to 128.
        const size_t first = static_cast<size_t>(h) * t / kThreads, end = static_cast<size_t>(h) * (t + 1) / kThreads;
        const size_t row = static_cast<size_t>(w) * 4;
        correction.CorrectFrame(in.data() + first * row, out.data() + first * row, w,
                                static_cast<int64_t>(end - first));
      });
    }
    // The output may be read only after the joins.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(DifferingBytes(out, want), 0) << "pass " << pass;
  }
}

TEST(RgbaCorrectionTest, SidesItCannotTakeWriteNothing) {
  const RgbaCorrection correction(FastestCpuLevel());
  std::vector<uint8_t> in(16, 7), out(16, 0);
  const int64_t bad[][2] = {
      {0, 1}, {1, 0}, {-1, 4}, {4, -1}, {RgbaCorrection::kMaxSide + 1, 1}, {1, RgbaCorrection::kMaxSide + 1}};
  for (const auto& size : bad) EXPECT_FALSE(correction.CorrectFrame(in.data(), out.data(), size[0], size[1]));
  EXPECT_EQ(out, std::vector<uint8_t>(16, 0));
  // 2x2 pixels fill the 16-byte buffers exactly.
  EXPECT_TRUE(correction.CorrectFrame(in.data(), out.data(), 2, 2));
}

}  // namespace
