/*
 * Tests RotateFrameChroma on small padded frames, at each level EveryCpuLevel returns, with and
 * without the table. The fixture sets up a rotator, a PaddedFrame supplies the pixels, and each
 * test copies them before the in-place walk, then compares the whole buffer, padding and extra row
 * included. Expected chroma comes from RotateChroma at the rotator's own angle; pixels outside the
 * rectangle must equal the copy, so a walk that strays past the width or the last row shows up.
 */
#include "chroma_rotator.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "chroma_rotation.h"
#include "correction_setting.h"
#include "every_cpu_level.h"

namespace {

// A frame of w x h visible pixels inside rows of `stride`, plus one extra row;
// every pixel gets a distinct pair and a luma marker.
struct PaddedFrame {
  int32_t w, h, stride;
  std::vector<PIXEL_YC> pixels;

  PaddedFrame(int32_t w_, int32_t h_, int32_t stride_) : w(w_), h(h_), stride(stride_) {
    // An empty or negative height counts as one row, so the buffer is never empty and a walk that
    // ignored the size would have pixels to spoil: h = -1 with stride 4 gives two rows, 8 pixels.
    const int32_t rows = (h > 0 ? h : 1) + 1;
    pixels.resize(static_cast<size_t>(rows) * stride);
    for (size_t k = 0; k < pixels.size(); ++k) {
      const int16_t v = static_cast<int16_t>(k);
      pixels[k] = PIXEL_YC{static_cast<int16_t>(1000 + v), static_cast<int16_t>(37 * v - 300),
                           static_cast<int16_t>(500 - 53 * v)};
    }
  }
  // The view points into this object's vector, so it must not outlive the frame.
  YcFrameView View() { return YcFrameView{pixels.data(), w, h, stride}; }
};

void ExpectSame(const PIXEL_YC& a, const PIXEL_YC& b, size_t k) {
  EXPECT_EQ(a.y, b.y) << "pixel " << k;
  EXPECT_EQ(a.cb, b.cb) << "pixel " << k;
  EXPECT_EQ(a.cr, b.cr) << "pixel " << k;
}

// Every CPU level, with the table and without it.
class FrameWalkTest : public testing::TestWithParam<std::tuple<CpuLevel, bool>> {
 protected:
  void SetUp() override {
    if (std::get<1>(GetParam())) rotator_.EnsureRotationCache();
    rotator_.SetSetting(CorrectionSettingFromTracks(12, 5));
  }
  ChromaRotator rotator_{std::get<0>(GetParam())};
};

TEST_P(FrameWalkTest, RotatesTheRectangleAndLeavesPaddingAndLumaAlone) {
  // Fifteen pixels: 0 to 2 and 5 to 7 are visible, while 3, 4, 8, 9 and the extra row 10 to 14
  // must stay as they were.
  PaddedFrame frame(3, 2, 5);
  const std::vector<PIXEL_YC> before = frame.pixels;
  rotator_.RotateFrameChroma(frame.View());
  const float angle = rotator_.setting().angle;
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
    rotator_.RotateFrameChroma(frame.View());
    for (size_t k = 0; k < before.size(); ++k) ExpectSame(frame.pixels[k], before[k], k);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryCpuLevel, FrameWalkTest,
                         testing::Combine(testing::ValuesIn(EveryCpuLevel()), testing::Bool()),
                         [](const testing::TestParamInfo<FrameWalkTest::ParamType>& info) {
                           return std::string(CpuLevelName(std::get<0>(info.param))) +
                                  (std::get<1>(info.param) ? "WithTable" : "Direct");
                         });

}  // namespace
