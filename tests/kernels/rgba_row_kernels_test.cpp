// The RGBA layer's three families, the rows each way and the one pass: each
// form against the definition (YcOfRgb, RotateChroma, RgbOfYc), pixel by
// pixel; on every colour, the plain form against the definition and the
// kernels against the plain form, a small part of the definition's time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "core/chroma_rotation.h"
#include "core/correction_setting.h"
#include "core/direct_step.h"
#include "tests/kernels/kernel_family.h"
#include "rgba/rgba_yc.h"
#if defined(QUENLOR_X86)
#include "rgba/x86/rgba_rows_x86.h"
#elif defined(QUENLOR_NEON)
#include "rgba/arm64/rgba_rows_neon.h"
#endif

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

template <class Fn>
FormId Id(Fn fn) {
  return {reinterpret_cast<const void*>(fn)};
}

const KernelFamily& RgbaToYcFamily() {
  static const KernelFamily family{
      "RGBA to YC rows",
      [](CpuLevel level) { return Id(RgbaRowToYcFor(level)); },
      {
          {CpuLevel::kReference, Id(RgbaRowToYcPlain)},
#if defined(QUENLOR_X86)
          {CpuLevel::kSse2, Id(RgbaRowToYcSse2)},
          {CpuLevel::kAvx2, Id(RgbaRowToYcAvx2)},
#endif
      },
      [] {
        auto yc = std::make_shared<std::vector<PIXEL_YC>>(KernelBenchFrame::kPixels);
        return std::vector<KernelBench>{{"RGBA to YC rows", [yc](CpuLevel level) -> std::function<void()> {
                                           const RgbaRowToYcFn form = RgbaRowToYcFor(level);
                                           return [yc, form] {
                                             form(BenchFrame().rgba.data(), yc->data(), KernelBenchFrame::kPixels);
                                           };
                                         }}};
      },
  };
  return family;
}

const KernelFamily& YcToRgbaFamily() {
  static const KernelFamily family{
      "RGBA from YC rows",
      [](CpuLevel level) { return Id(YcRowToRgbaFor(level)); },
      {
          {CpuLevel::kReference, Id(YcRowToRgbaPlain)},
#if defined(QUENLOR_X86)
          {CpuLevel::kSse2, Id(YcRowToRgbaSse2)},
          {CpuLevel::kAvx2, Id(YcRowToRgbaAvx2)},
#elif defined(QUENLOR_NEON)
          {CpuLevel::kNeon, Id(YcRowToRgbaNeon)},
#endif
      },
      [] {
        auto out = std::make_shared<std::vector<uint8_t>>(4 * KernelBenchFrame::kPixels);
        return std::vector<KernelBench>{{"RGBA from YC rows", [out](CpuLevel level) -> std::function<void()> {
                                           const YcRowToRgbaFn form = YcRowToRgbaFor(level);
                                           return [out, form] {
                                             form(BenchFrame().yc.data(), BenchFrame().rgba.data(), out->data(),
                                                  KernelBenchFrame::kPixels);
                                           };
                                         }}};
      },
  };
  return family;
}

const KernelFamily& OnePassFamily() {
  static const KernelFamily family{
      "RGBA one pass",
      [](CpuLevel level) { return Id(CorrectRgbaFor(level)); },
      {
          {CpuLevel::kReference, Id(CorrectRgbaPlain)},
#if defined(QUENLOR_X86)
          {CpuLevel::kSse2, Id(CorrectRgbaSse2)},
          {CpuLevel::kAvx2, Id(CorrectRgbaAvx2)},
#endif
      },
      [] {
        auto out = std::make_shared<std::vector<uint8_t>>(4 * KernelBenchFrame::kPixels);
        const DirectTurn turn = DirectTurnFor(CorrectionSettingOfTag(KernelBenchFrame::kTag).angle);
        return std::vector<KernelBench>{{"RGBA one pass", [out, turn](CpuLevel level) -> std::function<void()> {
                                           const CorrectRgbaFn form = CorrectRgbaFor(level);
                                           return [out, turn, form] {
                                             form(BenchFrame().rgba.data(), out->data(), KernelBenchFrame::kPixels,
                                                  turn);
                                           };
                                         }}};
      },
  };
  return family;
}

const bool registered = RegisterKernelFamily(RgbaToYcFamily()) && RegisterKernelFamily(YcToRgbaFamily()) &&
                        RegisterKernelFamily(OnePassFamily());
QUENLOR_KERNEL_FAMILY_TESTS(RgbaToYcTest, RgbaToYcFamily());
QUENLOR_KERNEL_FAMILY_TESTS(YcToRgbaTest, YcToRgbaFamily());
QUENLOR_KERNEL_FAMILY_TESTS(RgbaOnePassTest, OnePassFamily());

// Random rows of every short length, so that a vector loop's lanes, its tail
// and the alpha bytes each show: the quick check that runs everywhere (under
// qemu too) beside the exhaustive ones. With each row of colours, YC values
// that reach past the colours' range, where the bytes clamp.
struct RandomRow {
  std::vector<uint8_t> rgba;
  std::vector<PIXEL_YC> turned;
};

std::vector<RandomRow> RandomRows() {
  std::mt19937 random(20261219);
  std::vector<RandomRow> rows;
  for (int32_t n = 0; n <= 40; ++n) {
    RandomRow row{std::vector<uint8_t>(4 * static_cast<size_t>(n)), std::vector<PIXEL_YC>(n)};
    for (uint8_t& byte : row.rgba) byte = static_cast<uint8_t>(random());
    for (PIXEL_YC& p : row.turned) {
      p = PIXEL_YC{static_cast<int16_t>(static_cast<int>(random() % 4609) - 256),
                   static_cast<int16_t>(static_cast<int>(random() % 6145) - 3072),
                   static_cast<int16_t>(static_cast<int>(random() % 6145) - 3072)};
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

TEST_P(RgbaToYcTest, OnRandomRows) {
  for (const RandomRow& row : RandomRows()) {
    const auto n = static_cast<int32_t>(row.turned.size());
    std::vector<PIXEL_YC> yc(n + 1, PIXEL_YC{7, 7, 7});
    RgbaRowToYcFor(level())(row.rgba.data(), yc.data(), n);
    for (int32_t c = 0; c < n; ++c) {
      const PIXEL_YC want = YcOfRgb(RgbAt(row.rgba, c));
      ASSERT_TRUE(yc[c].y == want.y && yc[c].cb == want.cb && yc[c].cr == want.cr) << "pixel " << c << " of " << n;
    }
    EXPECT_EQ(yc[n].y, 7) << "the row ends where it was told to";
  }
}

TEST_P(YcToRgbaTest, OnRandomRows) {
  for (const RandomRow& row : RandomRows()) {
    const auto n = static_cast<int32_t>(row.turned.size());
    std::vector<uint8_t> out(row.rgba.size() + 4, 0xA5);
    YcRowToRgbaFor(level())(row.turned.data(), row.rgba.data(), out.data(), n);
    for (int32_t c = 0; c < n; ++c) {
      const PIXEL_YC& p = row.turned[c];
      const Rgb back = RgbOfYc(p);
      ASSERT_TRUE(out[4 * c] == back.r && out[4 * c + 1] == back.g && out[4 * c + 2] == back.b &&
                  out[4 * c + 3] == row.rgba[4 * c + 3])
          << "pixel " << c << " of " << n << " (" << p.y << ", " << p.cb << ", " << p.cr << ")";
    }
    EXPECT_EQ(out[4 * n], 0xA5) << "the row ends where it was told to";
  }
}

// Backward rows on YC values of any size, most far beyond what a colour
// turned can bring: where the single-precision form cannot be sure, the
// plain form must take over.
TEST_P(YcToRgbaTest, OnAnyYcValues) {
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

// The one pass on short runs and every length up to 40 (so every
// remainder after whole groups), in place and not, at tags of different
// shapes of the turn: pixel by pixel the definition, nothing written beyond.
TEST_P(RgbaOnePassTest, OnShortRuns) {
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

TEST_P(ExhaustiveRgbaToYcTest, OnEveryColour) {
  const std::vector<uint8_t> rgba = EveryColour();
  std::vector<PIXEL_YC> yc(kColours);
  RgbaRowToYcFor(level())(rgba.data(), yc.data(), kColours);
  std::vector<PIXEL_YC> plain(kColours);
  if (level() != CpuLevel::kReference) RgbaRowToYcPlain(rgba.data(), plain.data(), kColours);
  int64_t wrong = 0;
  for (int32_t c = 0; c < kColours; ++c) {
    const PIXEL_YC want = level() == CpuLevel::kReference ? YcOfRgb(RgbAt(rgba, c)) : plain[c];
    if (yc[c].y != want.y || yc[c].cb != want.cb || yc[c].cr != want.cr) {
      if (wrong++ == 0) std::printf("first mismatch at colour %06x\n", c);
    }
  }
  EXPECT_EQ(wrong, 0);
}

// The backward row on what a frame can bring it: every colour's YC, turned by
// the core at a few settings, and an odd row length.
TEST_P(ExhaustiveYcToRgbaTest, OnEveryColourTurned) {
  const std::vector<uint8_t> rgba = EveryColour();
  std::vector<PIXEL_YC> plain(kColours);
  for (int32_t c = 0; c < kColours; ++c) plain[c] = YcOfRgb(RgbAt(rgba, c));
  for (int16_t tag : {0, 125, -1999, 2000}) {
    std::vector<PIXEL_YC> yc = plain;
    // The fastest direct step gives exactly RotateChroma (its own cases prove it).
    if (tag != 0) DirectStep(CorrectionSettingOfTag(tag).angle, FastestCpuLevel())(yc.data(), kColours);
    std::vector<uint8_t> want(rgba.size());
    if (level() == CpuLevel::kReference) {
      for (int32_t c = 0; c < kColours; ++c) {
        const Rgb back = RgbOfYc(yc[c]);
        want[4 * c] = back.r;
        want[4 * c + 1] = back.g;
        want[4 * c + 2] = back.b;
        want[4 * c + 3] = rgba[4 * c + 3];
      }
    } else {
      YcRowToRgbaPlain(yc.data(), rgba.data(), want.data(), kColours);
    }
    std::vector<uint8_t> out(rgba.size());
    YcRowToRgbaFor(level())(yc.data(), rgba.data(), out.data(), kColours - 1);
    int64_t wrong = 0;
    for (int32_t c = 0; c < kColours - 1; ++c) {
      if (!std::equal(&out[4 * c], &out[4 * c + 4], &want[4 * c])) {
        if (wrong++ == 0) std::printf("tag %d: first mismatch at colour %06x\n", tag, c);
      }
    }
    EXPECT_EQ(wrong, 0) << "tag " << tag;
    EXPECT_EQ(out.back(), 0) << "the row ends where it was told to";
  }
}

}  // namespace
