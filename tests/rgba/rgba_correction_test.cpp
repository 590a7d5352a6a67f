#include "rgba_correction.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

#include "chroma_rotation.h"
#include "rgba_yc.h"

namespace {

// The whole path by its definitions, one pixel at a time.
std::vector<uint8_t> Definition(const std::vector<uint8_t>& rgba, int16_t tag) {
  const float angle = CorrectionSettingOfTag(tag).angle;
  std::vector<uint8_t> out(rgba.size());
  for (size_t p = 0; p < rgba.size(); p += 4) {
    PIXEL_YC yc = YcOfRgb(Rgb{rgba[p], rgba[p + 1], rgba[p + 2]});
    const ChromaPair turned = RotateChroma(yc.cb, yc.cr, angle);
    yc.cb = turned.cb;
    yc.cr = turned.cr;
    const Rgb back = RgbOfYc(yc);
    out[p] = back.r;
    out[p + 1] = back.g;
    out[p + 2] = back.b;
    out[p + 3] = rgba[p + 3];
  }
  return out;
}

std::vector<uint8_t> RandomFrame(int32_t w, int32_t h, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  // Runs of a few colours, as pictures have, so that a row meets colours again.
  uint32_t colour = 0;
  for (size_t p = 0; p < rgba.size(); p += 4) {
    if (random() % 4 == 0) colour = random();
    rgba[p] = static_cast<uint8_t>(colour);
    rgba[p + 1] = static_cast<uint8_t>(colour >> 8);
    rgba[p + 2] = static_cast<uint8_t>(colour >> 16);
    rgba[p + 3] = static_cast<uint8_t>(random());
  }
  return rgba;
}

int64_t DifferingBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  int64_t n = 0;
  for (size_t k = 0; k < a.size(); ++k) n += a[k] != b[k];
  return n;
}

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
        const size_t first = static_cast<size_t>(h) * t / kThreads, end = static_cast<size_t>(h) * (t + 1) / kThreads;
        const size_t row = static_cast<size_t>(w) * 4;
        correction.CorrectFrame(in.data() + first * row, out.data() + first * row, w,
                                static_cast<int64_t>(end - first));
      });
    }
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
  EXPECT_TRUE(correction.CorrectFrame(in.data(), out.data(), 2, 2));
}

}  // namespace
