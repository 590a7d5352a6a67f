#include "rgba_yc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string_view>
#include <vector>

#include "chroma_rotation.h"
#include "correction_setting.h"
#include "direct_step.h"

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

Rgb RgbAt(const std::vector<uint8_t>& rgba, int32_t c) {
  return Rgb{rgba[4 * c], rgba[4 * c + 1], rgba[4 * c + 2]};
}

TEST(RgbaYcTest, TheDefinitionGivesBackEveryColour) {
  int64_t changed = 0;
  for (int32_t c = 0; c < kColours; ++c) {
    const Rgb in{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
    const Rgb out = RgbOfYc(YcOfRgb(in));
    if (out.r != in.r || out.g != in.g || out.b != in.b) {
      if (changed++ == 0) std::printf("first changed colour: %d %d %d\n", in.r, in.g, in.b);
    }
  }
  EXPECT_EQ(changed, 0);
}

TEST(RgbaYcTest, TheFormsThisCpuRuns) {
  ASSERT_GE(RgbaRowForms().size(), 1u);
  EXPECT_STREQ(RgbaRowForms().front().name, "portable");
  for (const RgbaRowForm& form : RgbaRowForms()) std::printf("RGBA row form: %s\n", form.name);
}

// A level forced narrower (QUENLOR_CPU=reference, sse2) must not run wider rows.
TEST(RgbaYcTest, TheRowsFollowTheCpuLevel) {
  for (CpuLevel level : CpuLevels()) {
    const char* want = level == CpuLevel::kReference ? "portable" : CpuLevelName(level);
    EXPECT_STREQ(RgbaRowFormFor(level).name, want) << CpuLevelName(level);
  }
  EXPECT_STREQ(RgbaRowForms().back().name, RgbaRowFormFor(FastestCpuLevel()).name);
}

TEST(RgbaYcTest, KnownColours) {
  struct Case { Rgb rgb; PIXEL_YC yc; };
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
  struct Clamped { PIXEL_YC yc; Rgb rgb; };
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

// Every form against the definition on random rows of every short length, so
// that a vector loop's lanes, its tail and the alpha bytes each show: the
// quick check that runs everywhere (under qemu too) beside the exhaustive ones.
// The YC values reach past the colours' range, where the bytes clamp.
TEST(RgbaYcTest, EveryRowEqualsTheDefinitionOnRandomRows) {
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
    for (const RgbaRowForm& form : RgbaRowForms()) {
      std::vector<PIXEL_YC> yc(n + 1, PIXEL_YC{7, 7, 7});
      form.to_yc(rgba.data(), yc.data(), n);
      std::vector<uint8_t> out(rgba.size() + 4, 0xA5);
      form.to_rgba(turned.data(), rgba.data(), out.data(), n);
      for (int32_t c = 0; c < n; ++c) {
        const PIXEL_YC want = YcOfRgb(RgbAt(rgba, c));
        ASSERT_TRUE(yc[c].y == want.y && yc[c].cb == want.cb && yc[c].cr == want.cr)
            << form.name << ": forward, pixel " << c << " of " << n;
        const Rgb back = RgbOfYc(turned[c]);
        ASSERT_TRUE(out[4 * c] == back.r && out[4 * c + 1] == back.g && out[4 * c + 2] == back.b &&
                    out[4 * c + 3] == rgba[4 * c + 3])
            << form.name << ": backward, pixel " << c << " of " << n << " (" << turned[c].y << ", " << turned[c].cb
            << ", " << turned[c].cr << ")";
      }
      EXPECT_EQ(yc[n].y, 7) << form.name << ": the forward row ends where it was told to";
      EXPECT_EQ(out[4 * n], 0xA5) << form.name << ": the backward row ends where it was told to";
    }
  }
}

// Backward rows on YC values of any size, most far beyond what a colour
// turned can bring: where the single-precision form cannot be sure, the
// portable loop must take over.
TEST(RgbaYcTest, BackwardRowsOnAnyYcValues) {
  std::mt19937 random(7);
  constexpr int32_t kN = 100000;
  std::vector<PIXEL_YC> yc(kN);
  for (PIXEL_YC& p : yc) {
    p = PIXEL_YC{static_cast<int16_t>(random()), static_cast<int16_t>(random()), static_cast<int16_t>(random())};
  }
  // Large terms that cancel: red in range, and its float result within the
  // margin of a half though the double one lies across it.
  const PIXEL_YC beyond[] = {{-26014, 0, 20600}, {-30040, 0, 21902}, {-28082, 0, 22751}, {32178, 0, -22751},
                             {-28025, 0, 22802}};
  for (int32_t k = 0; k < 5; ++k) yc[k * 13] = beyond[k];
  std::vector<uint8_t> alpha(4 * kN, 0x5A);
  for (const RgbaRowForm& form : RgbaRowForms()) {
    std::vector<uint8_t> out(4 * kN);
    form.to_rgba(yc.data(), alpha.data(), out.data(), kN);
    int64_t wrong = 0;
    for (int32_t c = 0; c < kN; ++c) {
      const Rgb want = RgbOfYc(yc[c]);
      wrong += out[4 * c] != want.r || out[4 * c + 1] != want.g || out[4 * c + 2] != want.b || out[4 * c + 3] != 0x5A;
    }
    EXPECT_EQ(wrong, 0) << form.name;
  }
}

// The one-pass forms on short runs and every length up to 40 (so every
// remainder after whole groups), in place and not, at tags of different
// shapes of the turn: pixel by pixel the definition, nothing written beyond.
TEST(RgbaYcTest, OnePassFormsOnShortRuns) {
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
      for (const RgbaRowForm& form : RgbaRowForms()) {
        if (form.correct == nullptr) continue;
        std::vector<uint8_t> out(rgba);
        std::fill_n(out.begin(), 4 * n, uint8_t{0x77});
        form.correct(rgba.data(), out.data(), n, turn);
        EXPECT_EQ(out, want) << form.name << ", tag " << tag << ", " << n << " pixels";
        std::vector<uint8_t> in_place = rgba;
        form.correct(in_place.data(), in_place.data(), n, turn);
        EXPECT_EQ(in_place, want) << form.name << ", tag " << tag << ", " << n << " pixels in place";
      }
    }
  }
}

TEST(RgbaYcTest, EveryForwardRowEqualsTheDefinitionForEveryColour) {
  const std::vector<uint8_t> rgba = EveryColour();
  for (const RgbaRowForm& form : RgbaRowForms()) {
    std::vector<PIXEL_YC> yc(kColours);
    form.to_yc(rgba.data(), yc.data(), kColours);
    int64_t wrong = 0;
    for (int32_t c = 0; c < kColours; ++c) {
      const PIXEL_YC want = YcOfRgb(RgbAt(rgba, c));
      if (yc[c].y != want.y || yc[c].cb != want.cb || yc[c].cr != want.cr) {
        if (wrong++ == 0) std::printf("%s: first mismatch at colour %06x\n", form.name, c);
      }
    }
    EXPECT_EQ(wrong, 0) << form.name;
  }
}

// The backward row against the definition on what a frame can bring it: every
// colour's YC, turned by the core at a few settings, and an odd row length.
TEST(RgbaYcTest, EveryBackwardRowEqualsTheDefinitionOnEveryColourTurned) {
  const std::vector<uint8_t> rgba = EveryColour();
  std::vector<PIXEL_YC> plain(kColours);
  for (int32_t c = 0; c < kColours; ++c) plain[c] = YcOfRgb(RgbAt(rgba, c));
  for (int16_t tag : {0, 125, -1999, 2000}) {
    std::vector<PIXEL_YC> yc = plain;
    // The fastest kernel gives exactly RotateChroma (the core's tests prove it).
    if (tag != 0) DirectStep(static_cast<float>(tag * 0.1), FastestCpuLevel())(yc.data(), kColours);
    std::vector<Rgb> want(kColours);
    for (int32_t c = 0; c < kColours; ++c) want[c] = RgbOfYc(yc[c]);
    for (const RgbaRowForm& form : RgbaRowForms()) {
      std::vector<uint8_t> out(rgba.size());
      form.to_rgba(yc.data(), rgba.data(), out.data(), kColours - 1);
      int64_t wrong = 0;
      for (int32_t c = 0; c < kColours - 1; ++c) {
        if (out[4 * c] != want[c].r || out[4 * c + 1] != want[c].g || out[4 * c + 2] != want[c].b ||
            out[4 * c + 3] != rgba[4 * c + 3]) {
          if (wrong++ == 0) std::printf("%s, tag %d: first mismatch at colour %06x\n", form.name, tag, c);
        }
      }
      EXPECT_EQ(wrong, 0) << form.name << ", tag " << tag;
      EXPECT_EQ(out.back(), 0) << form.name << ": the row ends where it was told to";
    }
  }
}

}  // namespace
