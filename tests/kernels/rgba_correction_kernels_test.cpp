// The RGBA layer's whole correction at each form of its families (the rows,
// the one pass, the direct step), byte by byte: the reference level's against
// the definition (YcOfRgb, RotateChroma, RgbOfYc), every other level's
// against the reference level's, a thirtieth of the definition's time.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "core/chroma_rotation.h"
#include "core/correction_setting.h"
#include "core/direct_step.h"
#include "tests/kernels/kernel_family.h"
#include "rgba/rgba_correction.h"
#include "tests/rgba/rgba_frames.h"
#include "rgba/rgba_yc.h"

namespace {

using rgba_frames::Definition;
using rgba_frames::DifferingBytes;
using rgba_frames::RandomFrame;
using rgba_frames::RandomNoise;

// It changes where any family it runs changes.
const KernelFamily& RgbaCorrectionFamily() {
  static const KernelFamily family{
      "RgbaCorrection",
      [](CpuLevel level) {
        return FormId{
            reinterpret_cast<const void*>(DirectStepFor(level)), reinterpret_cast<const void*>(RgbaRowToYcFor(level)),
            reinterpret_cast<const void*>(YcRowToRgbaFor(level)), reinterpret_cast<const void*>(CorrectRgbaFor(level))};
      },
      {},
      [] {
        auto out = std::make_shared<std::vector<uint8_t>>(4 * KernelBenchFrame::kPixels);
        return std::vector<KernelBench>{{"RgbaCorrection", [out](CpuLevel level) -> std::function<void()> {
                                           auto correction = std::make_shared<RgbaCorrection>(level);
                                           correction->SetTag(KernelBenchFrame::kTag);
                                           return [out, correction] {
                                             correction->CorrectFrame(BenchFrame().rgba.data(), out->data(),
                                                                      KernelBenchFrame::kWidth,
                                                                      KernelBenchFrame::kHeight);
                                           };
                                         }}};
      },
  };
  return family;
}
const bool registered = RegisterKernelFamily(RgbaCorrectionFamily());
QUENLOR_KERNEL_FAMILY_TESTS(RgbaCorrectionTest, RgbaCorrectionFamily());

std::vector<uint8_t> Corrected(const RgbaCorrection& correction, const std::vector<uint8_t>& in, int32_t w, int32_t h) {
  std::vector<uint8_t> out(in.size());
  EXPECT_TRUE(correction.CorrectFrame(in.data(), out.data(), w, h));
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

// Every colour once (a 4096 x 4096 frame), in place and not: the
// definition's output.
TEST_P(ExhaustiveRgbaCorrectionTest, OfEveryColour) {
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
TEST_P(RgbaCorrectionTest, OfManySettingsInTurnInPlaceAndAtChangingWidths) {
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
TEST_P(RgbaCorrectionTest, OfRunsOfOneColour) {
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
