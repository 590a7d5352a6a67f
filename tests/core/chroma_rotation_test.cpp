#include "chroma_rotation.h"

#include <gtest/gtest.h>

#include <vector>

#include "correction_setting.h"
#include "rotation_cache.h"

namespace {

struct RotationCase {
  int16_t cb, cr;
  float angle;
  int16_t out_cb, out_cr;
};

void PrintTo(const RotationCase& c, std::ostream* os) {
  *os << "(" << c.cb << ", " << c.cr << ") at " << c.angle;
}

class RotateChromaTest : public testing::TestWithParam<RotationCase> {};

TEST_P(RotateChromaTest, GivesTheDocumentedPair) {
  const RotationCase& c = GetParam();
  const ChromaPair out = RotateChroma(c.cb, c.cr, c.angle);
  EXPECT_EQ(out.cb, c.out_cb);
  EXPECT_EQ(out.cr, c.out_cr);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RotateChromaTest,
    testing::Values(RotationCase{0, 0, 0.0f, 0, 0}, RotationCase{0, 0, 12.5f, 0, 0}, RotationCase{0, 0, -200.0f, 0, 0},
                    RotationCase{0, 100, 0.0f, 0, 100}, RotationCase{100, 0, 0.0f, 100, 0},
                    RotationCase{0, -100, 0.0f, 0, -100}, RotationCase{-100, 0, 0.0f, -99, 0},
                    RotationCase{-2048, 0, 0.0f, -2047, 0}, RotationCase{1, 1, 0.0f, 0, 0},
                    RotationCase{-1, -1, 0.0f, 0, 0}, RotationCase{100, 100, 0.0f, 99, 99},
                    RotationCase{2047, 2047, 0.0f, 2046, 2046}, RotationCase{0, 100, 90.0f, -99, 0},
                    RotationCase{100, 0, 90.0f, 0, 99}, RotationCase{100, 0, -90.0f, 0, -99},
                    RotationCase{0, 1, 90.0f, 0, 0}, RotationCase{0, 100, 180.0f, 0, -99},
                    RotationCase{0, 100, -180.0f, 0, -99}, RotationCase{0, -100, 180.0f, 0, 99},
                    RotationCase{0, 3000, 90.0f, -2999, 0}, RotationCase{-3000, 0, 0.0f, -2999, 0},
                    RotationCase{0, 100, 12.5f, -21, 97}, RotationCase{0, 100, 0.1f, 0, 99},
                    RotationCase{0, -100, -200.0f, 34, 93}, RotationCase{-1, -100, 200.0f, -33, 94},
                    // Saturates instead of wrapping to -24556.
                    RotationCase{30000, 30000, -30.0f, 32767, 10980},
                    RotationCase{-30000, -30000, -30.0f, -32768, -10980}));

// Pairs whose output the last bit of atan2, sin or cos decides (a whole-number
// length at angle 0): the correctly rounded functions' answer, on every build.
// glibc gives (228, 1435) for the first.
INSTANTIATE_TEST_SUITE_P(LastBit, RotateChromaTest,
                         testing::Values(RotationCase{228, 1435, 0.0f, 227, 1435}, RotationCase{1435, 228, 0.0f, 1435, 227},
                                         RotationCase{-228, 1435, 0.0f, -228, 1434}, RotationCase{3, 4, 0.0f, 2, 4},
                                         RotationCase{6, 8, 0.0f, 5, 8}, RotationCase{4, 3, 0.0f, 4, 3},
                                         RotationCase{5, 12, 0.0f, 5, 12}));

TEST(ChromaRotationConstantsTest, AreTheFilterOwnDoubles) {
  EXPECT_EQ(kPi, 3.141592);
  EXPECT_EQ(kInvPi, 0.3183099524062959);
  EXPECT_EQ(kInv180, 0.005555555555555556);
}

// A frame of w x h visible pixels inside rows of `stride`, plus one extra row;
// every pixel gets a distinct pair and a luma marker.
struct PaddedFrame {
  int32_t w, h, stride;
  std::vector<PIXEL_YC> pixels;

  PaddedFrame(int32_t w_, int32_t h_, int32_t stride_) : w(w_), h(h_), stride(stride_) {
    const int32_t rows = (h > 0 ? h : 1) + 1;
    pixels.resize(static_cast<size_t>(rows) * stride);
    for (size_t k = 0; k < pixels.size(); ++k) {
      const int16_t v = static_cast<int16_t>(k);
      pixels[k] = PIXEL_YC{static_cast<int16_t>(1000 + v), static_cast<int16_t>(37 * v - 300),
                           static_cast<int16_t>(500 - 53 * v)};
    }
  }
  YcFrameView View() { return YcFrameView{pixels.data(), w, h, stride}; }
};

void ExpectSame(const PIXEL_YC& a, const PIXEL_YC& b, size_t k) {
  EXPECT_EQ(a.y, b.y) << "pixel " << k;
  EXPECT_EQ(a.cb, b.cb) << "pixel " << k;
  EXPECT_EQ(a.cr, b.cr) << "pixel " << k;
}

class FrameWalkTest : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ReleaseRotationCache();
    if (GetParam()) EnsureRotationCache();
    ReadCorrectionSetting(12, 5);
  }
  void TearDown() override { ReleaseRotationCache(); }
};

TEST_P(FrameWalkTest, RotatesTheRectangleAndLeavesPaddingAndLumaAlone) {
  PaddedFrame frame(3, 2, 5);
  const std::vector<PIXEL_YC> before = frame.pixels;
  RotateFrameChroma(frame.View());
  const float angle = CurrentCorrectionSetting().angle;
  for (size_t k = 0; k < before.size(); ++k) {
    const int32_t row = static_cast<int32_t>(k) / frame.stride;
    const int32_t col = static_cast<int32_t>(k) % frame.stride;
    PIXEL_YC expected = before[k];
    if (row < frame.h && col < frame.w) {
      const ChromaPair out = RotateChroma(before[k].cb, before[k].cr, angle);
      expected.cb = out.cb;
      expected.cr = out.cr;
      EXPECT_NE(expected.cb, before[k].cb) << "the fixture must show a change";
    }
    ExpectSame(frame.pixels[k], expected, k);
  }
}

TEST_P(FrameWalkTest, EmptyOrNegativeSizesLeaveTheFrameUnchanged) {
  const int32_t sizes[][2] = {{0, 2}, {2, 0}, {-1, 2}, {2, -1}, {0, 0}};
  for (const auto& size : sizes) {
    PaddedFrame frame(size[0], size[1], 4);
    const std::vector<PIXEL_YC> before = frame.pixels;
    RotateFrameChroma(frame.View());
    for (size_t k = 0; k < before.size(); ++k) ExpectSame(frame.pixels[k], before[k], k);
  }
}

INSTANTIATE_TEST_SUITE_P(TableAbsentAndPresent, FrameWalkTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "WithTable" : "Direct";
                         });

}  // namespace
