#include "rgba_correction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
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

// Every pixel a colour of its own, as noise has.
std::vector<uint8_t> RandomNoise(int32_t pixels, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> rgba(static_cast<size_t>(pixels) * 4);
  for (uint8_t& byte : rgba) byte = static_cast<uint8_t>(random());
  return rgba;
}

void* Refuse(std::size_t) { return nullptr; }
void NeverCalled(void*, std::size_t) { ADD_FAILURE() << "nothing was allocated"; }
constexpr TableMemory kNoMemory{Refuse, NeverCalled};

std::vector<uint8_t> Corrected(const RgbaCorrection& correction, const std::vector<uint8_t>& in, int32_t w,
                               int32_t h) {
  std::vector<uint8_t> out(in.size());
  EXPECT_TRUE(correction.CorrectFrame(in.data(), out.data(), w, h));
  return out;
}

int64_t DifferingBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  int64_t n = 0;
  for (size_t k = 0; k < a.size(); ++k) n += a[k] != b[k];
  return n;
}

// Every colour once (a 4096 x 4096 frame) through the memo, without one, and
// with one whose memory cannot be had; then again, from the memo: each time
// the definition's output.
TEST(RgbaCorrectionTest, EveryColourGetsTheDefinitionsOutput) {
  constexpr int32_t kSide = 4096;
  std::vector<uint8_t> all(4 * static_cast<size_t>(kSide) * kSide);
  for (uint32_t c = 0; c < (1u << 24); ++c) {
    all[4 * c] = static_cast<uint8_t>(c >> 16);
    all[4 * c + 1] = static_cast<uint8_t>(c >> 8);
    all[4 * c + 2] = static_cast<uint8_t>(c);
    all[4 * c + 3] = static_cast<uint8_t>(c * 13);
  }
  struct Way { const char* name; RgbaCorrection correction; };
  Way ways[] = {
      {"colour memo", RgbaCorrection(FastestCpuLevel(), std::make_shared<ColourMemo>())},
      {"no memo", RgbaCorrection(FastestCpuLevel(), nullptr)},
      {"memo without memory", RgbaCorrection(FastestCpuLevel(), std::make_shared<ColourMemo>(kNoMemory))},
  };
  for (int16_t tag : {125, -2000}) {
    const std::vector<uint8_t> want = Definition(all, tag);
    for (Way& way : ways) {
      way.correction.SetTag(tag);
      EXPECT_EQ(DifferingBytes(Corrected(way.correction, all, kSide, kSide), want), 0) << way.name << ", tag " << tag;
      EXPECT_EQ(DifferingBytes(Corrected(way.correction, all, kSide, kSide), want), 0)
          << way.name << ", tag " << tag << ", again";
    }
  }
}

// Memo memory that counts its blocks.
int g_memo_blocks = 0;
int g_memo_releases = 0;
void* CountedAllocate(std::size_t bytes) {
  ++g_memo_blocks;
  return PlatformSparseMemory().allocate(bytes);
}
void CountedRelease(void* block, std::size_t bytes) {
  ++g_memo_releases;
  PlatformSparseMemory().release(block, bytes);
}
constexpr TableMemory kCountedMemory{CountedAllocate, CountedRelease};

// Settings come and go, each met several times (a setting's first frame tries the memo, the later
// ones fill it); frames in place and not, of a width that changes from frame
// to frame, on pictures that bring colours again and on noise: every frame
// equals the definition, from one block made once and given back once.
TEST(RgbaCorrectionTest, ManySettingsInTurnInPlaceAndAtChangingWidths) {
  g_memo_blocks = g_memo_releases = 0;
  constexpr int32_t kPixels = 37000;  // enough for the memo to be used
  const std::vector<uint8_t> pictures[] = {RandomFrame(200, 185, 7), RandomNoise(kPixels, 8)};
  {
    RgbaCorrection correction(FastestCpuLevel(), std::make_shared<ColourMemo>(kCountedMemory));
    int64_t wrong = 0;
    for (int round = 0; round < 3 * 40; ++round) {
      // 40 different tags, each met three times, far apart, on either picture.
      const int16_t tag = static_cast<int16_t>((round % 40) * 97 - 1950);
      correction.SetTag(tag);
      const std::vector<uint8_t>& in = pictures[(round + round / 40) % 2];
      const std::vector<uint8_t> want = Definition(in, tag);
      const int32_t widths[] = {200, 1000, kPixels, 8};
      const int32_t w = widths[round % 4];
      std::vector<uint8_t> frame = in;
      if (round % 2) {
        EXPECT_TRUE(correction.CorrectFrame(frame.data(), frame.data(), w, kPixels / w));
      } else {
        frame = Corrected(correction, in, w, kPixels / w);
      }
      wrong += DifferingBytes(frame, want);
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(g_memo_blocks, 1);
  }
  EXPECT_EQ(g_memo_releases, 1) << "the block is given back with the last correction";
}

// Several threads on different rows of one frame through one object, as
// MLT's slice threads call one instance: exact on every row (ThreadSanitizer
// runs this too), and the same frame again from the memo.
TEST(RgbaCorrectionTest, SlicesOfOneFrameOnSeveralThreadsAtOnce) {
  constexpr int32_t w = 512, h = 256, kThreads = 4;  // slices big enough for the memo
  const std::vector<uint8_t> in = RandomFrame(w, h, 11);
  RgbaCorrection correction(FastestCpuLevel(), std::make_shared<ColourMemo>());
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

// Every correction of the process shares one memo, which goes with the last.
TEST(RgbaCorrectionTest, OneMemoForTheProcess) {
  std::shared_ptr<ColourMemo> a = ColourMemo::Shared(), b = ColourMemo::Shared();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  const std::weak_ptr<ColourMemo> seen = a;
  a.reset();
  b.reset();
  EXPECT_TRUE(seen.expired());
}

TEST(RgbaCorrectionTest, SidesItCannotTakeWriteNothing) {
  const RgbaCorrection correction;
  std::vector<uint8_t> in(16, 7), out(16, 0);
  const int64_t bad[][2] = {{0, 1}, {1, 0}, {-1, 4}, {4, -1}, {RgbaCorrection::kMaxSide + 1, 1},
                            {1, RgbaCorrection::kMaxSide + 1}};
  for (const auto& size : bad) EXPECT_FALSE(correction.CorrectFrame(in.data(), out.data(), size[0], size[1]));
  EXPECT_EQ(out, std::vector<uint8_t>(16, 0));
  EXPECT_TRUE(correction.CorrectFrame(in.data(), out.data(), 2, 2));
}

}  // namespace
