#include "rgba_correction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

#include "angle_parameter.h"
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

void* Refuse(std::size_t) { return nullptr; }
void NeverCalled(void*) { ADD_FAILURE() << "nothing was allocated"; }
constexpr TableMemory kNoMemory{Refuse, NeverCalled};

std::vector<uint8_t> Corrected(RgbaCorrection& correction, const std::vector<uint8_t>& in, int32_t h) {
  std::vector<uint8_t> out(in.size());
  correction.CorrectFrame(in.data(), out.data(), h);
  return out;
}

int64_t DifferingBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  int64_t n = 0;
  for (size_t k = 0; k < a.size(); ++k) n += a[k] != b[k];
  return n;
}

// Every colour once (a 4096 x 4096 frame), through the colour memo, through
// the rotator's table when the memo cannot be had, and without any memory;
// then again from the memos: each time the definition's output.
TEST(RgbaCorrectionTest, EveryColourGetsTheDefinitionsOutput) {
  constexpr int32_t kSide = 4096;
  std::vector<uint8_t> all(4 * static_cast<size_t>(kSide) * kSide);
  for (uint32_t c = 0; c < (1u << 24); ++c) {
    all[4 * c] = static_cast<uint8_t>(c >> 16);
    all[4 * c + 1] = static_cast<uint8_t>(c >> 8);
    all[4 * c + 2] = static_cast<uint8_t>(c);
    all[4 * c + 3] = static_cast<uint8_t>(c * 13);
  }
  struct Way { const char* name; std::unique_ptr<RgbaCorrection> correction; bool table; };
  Way ways[] = {
      {"colour memo", RgbaCorrection::Create(kSide), false},
      {"rotator's table", RgbaCorrection::Create(kSide, FastestDirectStep(), PlatformTableMemory(), kNoMemory), true},
      {"no memory", RgbaCorrection::Create(kSide, FastestDirectStep(), kNoMemory, kNoMemory), false},
  };
  for (int16_t tag : {125, -2000}) {
    const std::vector<uint8_t> want = Definition(all, tag);
    for (Way& way : ways) {
      ASSERT_TRUE(way.correction) << way.name;
      way.correction->SetTag(tag);
      EXPECT_EQ(DifferingBytes(Corrected(*way.correction, all, kSide), want), 0) << way.name << ", tag " << tag;
      EXPECT_EQ(DifferingBytes(Corrected(*way.correction, all, kSide), want), 0)
          << way.name << ", tag " << tag << ", again";
      EXPECT_EQ(way.correction->rotator().rotation_cache() != nullptr, way.table) << way.name;
    }
  }
}

// Memo memory that counts its blocks and can refuse all after the first, as
// when the memo starts afresh and the system has no memory left.
int g_memo_blocks = 0;
int g_memo_releases = 0;
bool g_memo_only_once = false;
void* CountedAllocate(std::size_t bytes) {
  if (g_memo_only_once && g_memo_blocks > 0) return nullptr;
  ++g_memo_blocks;
  return ColourMemo::OrdinaryPages().allocate(bytes);
}
void CountedRelease(void* block) {
  ++g_memo_releases;
  ColourMemo::OrdinaryPages().release(block);
}
constexpr TableMemory kCountedMemory{CountedAllocate, CountedRelease};

// Settings come and go more often than the memo has stamps; in place and not,
// odd sizes, every frame equals the definition. Starting afresh takes a new
// block and gives the old one back (clearing it would give every page of it
// memory), and when no new block can be had the frames go on without the memo.
TEST(RgbaCorrectionTest, ManySettingsInTurnAndInPlace) {
  constexpr int32_t w = 37, h = 5;
  const std::vector<uint8_t> in = RandomFrame(w, h, 7);
  for (const bool only_once : {false, true}) {
    g_memo_blocks = g_memo_releases = 0;
    g_memo_only_once = only_once;
    std::unique_ptr<RgbaCorrection> correction =
        RgbaCorrection::Create(w, FastestDirectStep(), PlatformTableMemory(), kCountedMemory);
    ASSERT_TRUE(correction);
    int64_t wrong = 0;
    for (int round = 0; round < 600; ++round) {
      // 300 different tags, each met twice, far apart: the stamps run out.
      const int16_t tag = static_cast<int16_t>((round % 300) * 13 - 1950);
      correction->SetTag(tag);
      const std::vector<uint8_t> want = Definition(in, tag);
      std::vector<uint8_t> frame = in;
      if (round % 2) {
        correction->CorrectFrame(frame.data(), frame.data(), h);
      } else {
        frame = Corrected(*correction, in, h);
      }
      wrong += DifferingBytes(frame, want);
    }
    EXPECT_EQ(wrong, 0) << (only_once ? "without a second block" : "");
    if (only_once) {
      EXPECT_EQ(g_memo_blocks, 1);
      EXPECT_EQ(g_memo_releases, 1);
      EXPECT_NE(correction->rotator().rotation_cache(), nullptr) << "the rotator's table stands in";
    } else {
      // The stamps run out at the 256th tag and again 255 tags later.
      EXPECT_EQ(g_memo_blocks, 3);
      EXPECT_EQ(g_memo_releases, 2);
    }
    correction.reset();
    EXPECT_EQ(g_memo_releases, g_memo_blocks) << "every block is given back";
  }
}

TEST(RgbaCorrectionTest, WidthsItCannotTake) {
  EXPECT_EQ(RgbaCorrection::Create(0), nullptr);
  EXPECT_EQ(RgbaCorrection::Create(-1), nullptr);
  EXPECT_EQ(RgbaCorrection::Create(RgbaCorrection::kMaxSide + 1), nullptr);
  EXPECT_NE(RgbaCorrection::Create(1), nullptr);
}

TEST(AngleParameterTest, TagsOfValues) {
  struct Case { double x; int16_t tag; };
  const Case cases[] = {
      {0.0, -2000}, {0.5, 0}, {1.0, 2000}, {0.53125, 125},
      {0.015625, -1937},  // 4000 x = 62.5: halves go away from zero
      {0.078125, -1687},  // 312.5
      {-0.25, -2000}, {7.0, 2000},
      {-std::numeric_limits<double>::infinity(), -2000}, {std::numeric_limits<double>::infinity(), 2000},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TagOfAngleParameter(c.x), c.tag) << c.x;
  for (int tag = -2000; tag <= 2000; ++tag) {
    ASSERT_EQ(TagOfAngleParameter(AngleParameterOfTag(static_cast<int16_t>(tag))), tag);
  }
}

}  // namespace
