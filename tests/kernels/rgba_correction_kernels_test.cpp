// Each level's RgbaCorrection, byte by byte: the reference level's against
// the definition (YcOfRgb, RotateChroma, RgbOfYc), every other level's
// against the reference level's, a thirtieth of the definition's time.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>
#include <vector>

#include "chroma_rotation.h"
#include "correction_setting.h"
#include "kernel_levels.h"
#include "rgba_correction.h"
#include "rgba_yc.h"

namespace {

// The whole path by its definitions, one pixel at a time; RotateChroma takes
// some 0.8 us a pixel, so every colour is shared out over the cores.
std::vector<uint8_t> Definition(const std::vector<uint8_t>& rgba, int16_t tag) {
  const float angle = CorrectionSettingOfTag(tag).angle;
  std::vector<uint8_t> out(rgba.size());
  const size_t pixels = rgba.size() / 4;
  const auto run = [&](size_t first, size_t end) {
    for (size_t p = 4 * first; p < 4 * end; p += 4) {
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
  };
  const size_t threads = pixels < (1u << 20) ? 1 : std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 16);
  std::vector<std::thread> team;
  for (size_t t = 1; t < threads; ++t) team.emplace_back(run, pixels * t / threads, pixels * (t + 1) / threads);
  run(0, pixels / threads);
  for (std::thread& thread : team) thread.join();
  return out;
}

// What the level's correction must give.
std::vector<uint8_t> Expected(CpuLevel level, const std::vector<uint8_t>& rgba, int16_t tag) {
  if (level == CpuLevel::kReference) return Definition(rgba, tag);
  RgbaCorrection plain(CpuLevel::kReference);
  plain.SetTag(tag);
  std::vector<uint8_t> out(rgba.size());
  plain.CorrectRun(rgba.data(), out.data(), static_cast<int64_t>(rgba.size() / 4));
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

std::vector<uint8_t> Corrected(const RgbaCorrection& correction, const std::vector<uint8_t>& in, int32_t w, int32_t h) {
  std::vector<uint8_t> out(in.size());
  EXPECT_TRUE(correction.CorrectFrame(in.data(), out.data(), w, h));
  return out;
}

int64_t DifferingBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  int64_t n = 0;
  for (size_t k = 0; k < a.size(); ++k) n += a[k] != b[k];
  return n;
}

// Every colour once (a 4096 x 4096 frame), in place and not: the
// definition's output.
TEST_P(ExhaustiveKernelTest, RgbaCorrectionOfEveryColour) {
  constexpr int32_t kSide = 4096;
  std::vector<uint8_t> all(4 * static_cast<size_t>(kSide) * kSide);
  for (uint32_t c = 0; c < (1u << 24); ++c) {
    all[4 * c] = static_cast<uint8_t>(c >> 16);
    all[4 * c + 1] = static_cast<uint8_t>(c >> 8);
    all[4 * c + 2] = static_cast<uint8_t>(c);
    all[4 * c + 3] = static_cast<uint8_t>(c * 13);
  }
  for (int16_t tag : {125, -2000}) {
    const std::vector<uint8_t> want = Expected(level(), all, tag);
    RgbaCorrection correction(level());
    correction.SetTag(tag);
    EXPECT_EQ(DifferingBytes(Corrected(correction, all, kSide, kSide), want), 0) << "tag " << tag;
    std::vector<uint8_t> frame = all;
    ASSERT_TRUE(correction.CorrectFrame(frame.data(), frame.data(), kSide, kSide));
    EXPECT_EQ(DifferingBytes(frame, want), 0) << "tag " << tag << ", in place";
  }
}

// Settings come and go on one object, frames in place and not, of a width
// and a size that change from frame to frame (so runs end anywhere in a
// group), on a picture of runs of colours and on noise: every frame equals
// the definition.
TEST_P(KernelTest, RgbaCorrectionOfManySettingsInTurnInPlaceAndAtChangingWidths) {
  constexpr int32_t kPixels = 37000;
  const std::vector<uint8_t> pictures[] = {RandomFrame(200, 185, 7), RandomNoise(kPixels, 8)};
  RgbaCorrection correction(level());
  int64_t wrong = 0;
  // 40 tags across the range, then those where the turn takes another
  // shape: the axes kept at 0, whole quarter turns, the ends.
  const int16_t shapes[] = {0, 900, -900, 1800, -1800, 2000, -2000};
  for (int round = 0; round < 47; ++round) {
    const int16_t tag = round < 40 ? static_cast<int16_t>(round * 97 - 1950) : shapes[round - 40];
    correction.SetTag(tag);
    const std::vector<uint8_t>& in = pictures[round % 2];
    const std::vector<uint8_t> want = Expected(level(), in, tag);
    const int32_t widths[] = {200, 1000, kPixels - 5, 8, 37, 1};
    const int32_t w = widths[round % 6];
    const int32_t h = std::max(1, (kPixels - 3 * round) / w);
    std::vector<uint8_t> frame = in;
    frame.resize(static_cast<size_t>(w) * h * 4);
    std::vector<uint8_t> expected(want.begin(), want.begin() + static_cast<std::ptrdiff_t>(frame.size()));
    if (round % 3) {
      EXPECT_TRUE(correction.CorrectFrame(frame.data(), frame.data(), w, h));
    } else {
      frame = Corrected(correction, frame, w, h);
    }
    wrong += DifferingBytes(frame, expected);
  }
  EXPECT_EQ(wrong, 0);
}

// Flat areas: runs of 40 pixels of one colour, for one colour in 4093 (some
// of them colours the fast forms leave to the exact ones, whose groups must
// not be copied on).
TEST_P(KernelTest, RgbaCorrectionOfRunsOfOneColour) {
  constexpr int32_t kRun = 40;
  std::vector<uint8_t> frame;
  for (uint32_t c = 0; c < (1u << 24); c += 4093) {
    for (int32_t k = 0; k < kRun; ++k) {
      frame.insert(frame.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c),
                                 static_cast<uint8_t>(c * 7)});
    }
  }
  const auto pixels = static_cast<int32_t>(frame.size() / 4);
  for (int16_t tag : {0, 125, -1999}) {
    const std::vector<uint8_t> want = Expected(level(), frame, tag);
    RgbaCorrection correction(level());
    correction.SetTag(tag);
    EXPECT_EQ(DifferingBytes(Corrected(correction, frame, pixels, 1), want), 0) << "tag " << tag;
  }
}

}  // namespace
