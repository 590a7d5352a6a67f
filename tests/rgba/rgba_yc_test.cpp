/*
 * Checks the conversion between 8-bit RGB and PIXEL_YC in both directions. One test sends each
 * 24-bit colour forward and back and wants it unchanged. The other pins exact values, since a
 * round trip alone would let two matching errors cancel.
 */
#include "rgba/rgba_yc.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

constexpr int32_t kColours = 1 << 24;

TEST(ExhaustiveRgbaYcTest, TheDefinitionGivesBackEveryColour) {
  int64_t changed = 0;
  for (int32_t c = 0; c < kColours; ++c) {
    // Red is the top byte, so c = 255 is pure blue, {0, 0, 255}.
    const Rgb in{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
    const Rgb out = RgbOfYc(YcOfRgb(in));
    if (out.r != in.r || out.g != in.g || out.b != in.b) {
      // Prints the first failure only; the count carries the rest.
      if (changed++ == 0) std::printf("first changed colour: %d %d %d\n", in.r, in.g, in.b);
    }
  }
  EXPECT_EQ(changed, 0);
}

TEST(RgbaYcTest, KnownColours) {
  struct Case {
    Rgb rgb;
    PIXEL_YC yc;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{255, 255, 255}, {4096, 0, 0}},
      {{0, 0, 255}, {467, 2048, -333}},
      {{255, 0, 0}, {1225, -691, 2048}},
  };
  for (const Case& c : cases) {
    const PIXEL_YC got = YcOfRgb(c.rgb);
    EXPECT_EQ(got.y, c.yc.y) << int(c.rgb.r) << ' ' << int(c.rgb.g) << ' ' << int(c.rgb.b);
    EXPECT_EQ(got.cb, c.yc.cb) << int(c.rgb.r) << ' ' << int(c.rgb.g) << ' ' << int(c.rgb.b);
    EXPECT_EQ(got.cr, c.yc.cr) << int(c.rgb.r) << ' ' << int(c.rgb.g) << ' ' << int(c.rgb.b);
  }
  // Beyond the colours' range the backward conversion clamps after rounding.
  struct Clamped {
    PIXEL_YC yc;
    Rgb rgb;
  };
  // Green moves against red and blue: at full Y and chroma it falls to 120 while the others stop
  // at 255.
  const Clamped clamped[] = {
      {{4096, 2048, 2048}, {255, 120, 255}},
      {{4096, -2048, -2048}, {76, 255, 29}},
      {{0, 2048, 2048}, {179, 0, 226}},
      {{0, -2048, -2048}, {0, 135, 0}},
  };
  for (const Clamped& c : clamped) {
    const Rgb got = RgbOfYc(c.yc);
    EXPECT_EQ(got.r, c.rgb.r) << c.yc.y << ' ' << c.yc.cb << ' ' << c.yc.cr;
    EXPECT_EQ(got.g, c.rgb.g) << c.yc.y << ' ' << c.yc.cb << ' ' << c.yc.cr;
    EXPECT_EQ(got.b, c.rgb.b) << c.yc.y << ' ' << c.yc.cb << ' ' << c.yc.cr;
  }
}

}  // namespace
