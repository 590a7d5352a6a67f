// Each level's RGBA rows and one-pass form against the definition
// (YcOfRgb, RotateChroma, RgbOfYc), pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "chroma_rotation.h"
#include "correction_setting.h"
#include "direct_step.h"
#include "kernel_levels.h"
#include "rgba_yc.h"

namespace {

constexpr int32_t kColours = 1 << 24;

// Every colour once, as an RGBA row; alpha varies so that a mix-up shows.
std::vector<uint8_t> EveryColour() {
  std::vector<uint8_t> rgba(4 * static_cast<size_t>(kColours));
  for (int32_t c = 0; c < kColours; ++c) {
    rgba[4 * c] = static_cast<uint8_t>(c >> 16);
    rgba[4 * c + 1] = static_cast<uint8_t>(c >> 8);
    rgba[4 * c + 2] = static_cast<uint8_t>(c);
    rgba[4 * c + 3] = static_cast<uint8_t>(c * 7 + 3);
  }
  return rgba;
}

Rgb RgbAt(const std::vector<uint8_t>& rgba, int32_t c) { return Rgb{rgba[4 * c], rgba[4 * c + 1], rgba[4 * c + 2]}; }

// The level's rows against the definition on random rows of every short length, so
// that a vector loop's lanes, its tail and the alpha bytes each show: the
// quick check that runs everywhere (under qemu too) beside the exhaustive ones.
// The YC values reach past the colours' range, where the bytes clamp.
TEST_P(KernelTest, RgbaRowsOnRandomRows) {
  std::mt19937 random(20261219);
  for (int32_t n = 0; n <= 40; ++n) {
    std::vector<uint8_t> rgba(4 * static_cast<size_t>(n));
    for (uint8_t& byte : rgba) byte = static_cast<uint8_t>(random());
    std::vector<PIXEL_YC> turned(n);
    for (PIXEL_YC& p : turned) {
      p = PIXEL_YC{static_cast<int16_t>(static_cast<int>(random() % 4609) - 256),
                   static_cast<int16_t>(static_cast<int>(random() % 6145) - 3072),
                   static_cast<int16_t>(static_cast<int>(random() % 6145) - 3072)};
    }
    std::vector<PIXEL_YC> yc(n + 1, PIXEL_YC{7, 7, 7});
    RgbaRowToYcFor(level())(rgba.data(), yc.data(), n);
    std::vector<uint8_t> out(rgba.size() + 4, 0xA5);
    YcRowToRgbaFor(level())(turned.data(), rgba.data(), out.data(), n);
    for (int32_t c = 0; c < n; ++c) {
      const PIXEL_YC want = YcOfRgb(RgbAt(rgba, c));
      ASSERT_TRUE(yc[c].y == want.y && yc[c].cb == want.cb && yc[c].cr == want.cr)
          << "forward, pixel " << c << " of " << n;
      const Rgb back = RgbOfYc(turned[c]);
      ASSERT_TRUE(out[4 * c] == back.r && out[4 * c + 1] == back.g && out[4 * c + 2] == back.b &&
                  out[4 * c + 3] == rgba[4 * c + 3])
          << "backward, pixel " << c << " of " << n << " (" << turned[c].y << ", " << turned[c].cb << ", "
          << turned[c].cr << ")";
    }
    EXPECT_EQ(yc[n].y, 7) << "the forward row ends where it was told to";
    EXPECT_EQ(out[4 * n], 0xA5) << "the backward row ends where it was told to";
  }
}

// Backward rows on YC values of any size, most far beyond what a colour
// turned can bring: where the single-precision form cannot be sure, the
// portable loop must take over.
TEST_P(KernelTest, RgbaBackwardRowsOnAnyYcValues) {
  std::mt19937 random(7);
  constexpr int32_t kN = 100000;
  std::vector<PIXEL_YC> yc(kN);
  for (PIXEL_YC& p : yc) {
    p = PIXEL_YC{static_cast<int16_t>(random()), static_cast<int16_t>(random()), static_cast<int16_t>(random())};
  }
  // Large terms that cancel: red in range, and its float result within the
  // margin of a half though the double one lies across it.
  const PIXEL_YC beyond[] = {
      {-26014, 0, 20600}, {-30040, 0, 21902}, {-28082, 0, 22751}, {32178, 0, -22751}, {-28025, 0, 22802}};
  for (int32_t k = 0; k < 5; ++k) yc[k * 13] = beyond[k];
  std::vector<uint8_t> alpha(4 * kN, 0x5A);
  std::vector<uint8_t> out(4 * kN);
  YcRowToRgbaFor(level())(yc.data(), alpha.data(), out.data(), kN);
  int64_t wrong = 0;
  for (int32_t c = 0; c < kN; ++c) {
    const Rgb want = RgbOfYc(yc[c]);
    wrong += out[4 * c] != want.r || out[4 * c + 1] != want.g || out[4 * c + 2] != want.b || out[4 * c + 3] != 0x5A;
  }
  EXPECT_EQ(wrong, 0);
}

// The one-pass form on short runs and every length up to 40 (so every
// remainder after whole groups), in place and not, at tags of different
// shapes of the turn: pixel by pixel the definition, nothing written beyond.
TEST_P(KernelTest, RgbaOnePassFormOnShortRuns) {
  const CorrectRgbaFn correct = CorrectRgbaFor(level());
  std::mt19937 random(11);
  for (int16_t tag : {0, 125, -1999, 1800}) {
    const DirectTurn turn = DirectTurnFor(CorrectionSettingOfTag(tag).angle);
    for (int32_t n = 0; n <= 40; ++n) {
      std::vector<uint8_t> rgba(4 * static_cast<size_t>(n) + 4);
      for (uint8_t& byte : rgba) byte = static_cast<uint8_t>(random());
      // Some runs of one colour, as flat areas bring.
      if (n % 3 == 0) {
        for (int32_t c = 1; c < n; ++c) std::copy_n(&rgba[0], 4, &rgba[4 * c]);
      }
      std::vector<uint8_t> want(rgba);
      for (int32_t c = 0; c < n; ++c) {
        PIXEL_YC p = YcOfRgb(RgbAt(rgba, c));
        const ChromaPair turned = RotateChroma(p.cb, p.cr, turn.angle);
        p.cb = turned.cb;
        p.cr = turned.cr;
        const Rgb back = RgbOfYc(p);
        want[4 * c] = back.r;
        want[4 * c + 1] = back.g;
        want[4 * c + 2] = back.b;
      }
      std::vector<uint8_t> out(rgba);
      std::fill_n(out.begin(), 4 * n, uint8_t{0x77});
      correct(rgba.data(), out.data(), n, turn);
      EXPECT_EQ(out, want) << "tag " << tag << ", " << n << " pixels";
      std::vector<uint8_t> in_place = rgba;
      correct(in_place.data(), in_place.data(), n, turn);
      EXPECT_EQ(in_place, want) << "tag " << tag << ", " << n << " pixels in place";
    }
  }
}

TEST_P(ExhaustiveKernelTest, RgbaForwardRowOnEveryColour) {
  const std::vector<uint8_t> rgba = EveryColour();
  std::vector<PIXEL_YC> yc(kColours);
  RgbaRowToYcFor(level())(rgba.data(), yc.data(), kColours);
  int64_t wrong = 0;
  for (int32_t c = 0; c < kColours; ++c) {
    const PIXEL_YC want = YcOfRgb(RgbAt(rgba, c));
    if (yc[c].y != want.y || yc[c].cb != want.cb || yc[c].cr != want.cr) {
      if (wrong++ == 0) std::printf("first mismatch at colour %06x\n", c);
    }
  }
  EXPECT_EQ(wrong, 0);
}

// The backward row against the definition on what a frame can bring it: every
// colour's YC, turned by the core at a few settings, and an odd row length.
TEST_P(ExhaustiveKernelTest, RgbaBackwardRowOnEveryColourTurned) {
  const std::vector<uint8_t> rgba = EveryColour();
  std::vector<PIXEL_YC> plain(kColours);
  for (int32_t c = 0; c < kColours; ++c) plain[c] = YcOfRgb(RgbAt(rgba, c));
  for (int16_t tag : {0, 125, -1999, 2000}) {
    std::vector<PIXEL_YC> yc = plain;
    // The fastest direct step gives exactly RotateChroma (its own cases prove it).
    if (tag != 0) DirectStep(CorrectionSettingOfTag(tag).angle, FastestCpuLevel())(yc.data(), kColours);
    std::vector<Rgb> want(kColours);
    for (int32_t c = 0; c < kColours; ++c) want[c] = RgbOfYc(yc[c]);
    std::vector<uint8_t> out(rgba.size());
    YcRowToRgbaFor(level())(yc.data(), rgba.data(), out.data(), kColours - 1);
    int64_t wrong = 0;
    for (int32_t c = 0; c < kColours - 1; ++c) {
      if (out[4 * c] != want[c].r || out[4 * c + 1] != want[c].g || out[4 * c + 2] != want[c].b ||
          out[4 * c + 3] != rgba[4 * c + 3]) {
        if (wrong++ == 0) std::printf("tag %d: first mismatch at colour %06x\n", tag, c);
      }
    }
    EXPECT_EQ(wrong, 0) << "tag " << tag;
    EXPECT_EQ(out.back(), 0) << "the row ends where it was told to";
  }
}

}  // namespace
