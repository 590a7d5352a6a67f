// The host-YC layer's whole correction at each form of its families (the
// direct step, the memo's hits), against RotateChroma: whole frames through
// RotateFrameChroma, with its memo (cold and warm) and without, and whatever
// its memo's policy decides.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/chroma_rotation.h"
#include "yc/chroma_rotator.h"
#include "core/correction_setting.h"
#include "core/direct_step.h"
#include "tests/kernels/kernel_family.h"
#include "yc/memo_hits.h"
#include "yc/memo_policy.h"
#include "yc/rotation_cache.h"

namespace {

// It changes where any family it runs changes.
const KernelFamily& ChromaRotatorFamily() {
  static const KernelFamily family{
      "ChromaRotator",
      [](CpuLevel level) {
        const MemoHits hits = MemoHitsFor(level);
        return FormId{reinterpret_cast<const void*>(DirectStepFor(level)), reinterpret_cast<const void*>(hits.owned),
                      reinterpret_cast<const void*>(hits.shared)};
      },
      {},
      [] {
        auto pixels = std::make_shared<std::vector<PIXEL_YC>>();
        const auto frame = [pixels] {
          return YcFrameView{pixels->data(), KernelBenchFrame::kWidth, KernelBenchFrame::kHeight,
                             KernelBenchFrame::kWidth};
        };
        const auto fresh = [pixels] { *pixels = BenchFrame().yc; };
        const auto rotator_at = [](CpuLevel level, bool warm) {
          auto rotator = std::make_shared<ChromaRotator>(level);
          rotator->SetSetting(CorrectionSettingOfTag(KernelBenchFrame::kTag));
          if (warm) {
            rotator->EnsureRotationCache();
            std::vector<PIXEL_YC> first = BenchFrame().yc;
            rotator->RotateFrameChroma(YcFrameView{first.data(), KernelBenchFrame::kWidth, KernelBenchFrame::kHeight,
                                                   KernelBenchFrame::kWidth});
          }
          return rotator;
        };
        return std::vector<KernelBench>{
            {"ChromaRotator, no memo",
             [=](CpuLevel level) -> std::function<void()> {
               auto rotator = rotator_at(level, false);
               return [=] { rotator->RotateFrameChroma(frame()); };
             },
             fresh},
            {"ChromaRotator, warm memo",
             [=](CpuLevel level) -> std::function<void()> {
               auto rotator = rotator_at(level, true);
               return [=] { rotator->RotateFrameChroma(frame()); };
             },
             fresh},
        };
      },
  };
  return family;
}
const bool registered = RegisterKernelFamily(ChromaRotatorFamily());
QUENLOR_KERNEL_FAMILY_TESTS(ChromaRotatorTest, ChromaRotatorFamily());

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

// `before` turned inside the rectangle, unchanged outside it.
std::vector<PIXEL_YC> Expected(const std::vector<PIXEL_YC>& before, int32_t w, int32_t h, int32_t stride, float angle) {
  std::vector<PIXEL_YC> want = before;
  for (size_t k = 0; k < before.size(); ++k) {
    if (static_cast<int32_t>(k) / stride < h && static_cast<int32_t>(k) % stride < w) {
      const ChromaPair out = RotateChroma(before[k].cb, before[k].cr, angle);
      want[k].cb = out.cb;
      want[k].cr = out.cr;
    }
  }
  return want;
}

// The first pixel that differs, or -1.
int64_t FirstDifference(const std::vector<PIXEL_YC>& got, const std::vector<PIXEL_YC>& want) {
  for (size_t k = 0; k < got.size(); ++k) {
    if (got[k].y != want[k].y || got[k].cb != want[k].cb || got[k].cr != want[k].cr) return static_cast<int64_t>(k);
  }
  return -1;
}

const char* MemoName(bool memo) { return memo ? "with the memo" : "without the memo"; }

TEST_P(ChromaRotatorTest, TurnsTheRectangleAndLeavesPaddingAndLumaAlone) {
  for (bool memo : {false, true}) {
    ChromaRotator rotator(level());
    if (memo) rotator.EnsureRotationCache();
    rotator.SetSetting(CorrectionSettingFromTracks(12, 5));
    PaddedFrame frame(3, 2, 5);
    const std::vector<PIXEL_YC> want = Expected(frame.pixels, 3, 2, 5, rotator.setting().angle);
    EXPECT_NE(want[0].cb, frame.pixels[0].cb) << "the fixture must show a change";
    rotator.RotateFrameChroma(frame.View());
    EXPECT_EQ(FirstDifference(frame.pixels, want), -1) << MemoName(memo);
    // Nothing to turn: the frame stays as it is.
    const int32_t sizes[][2] = {{0, 2}, {2, 0}, {-1, 2}, {2, -1}, {0, 0}};
    for (const auto& size : sizes) {
      PaddedFrame empty(size[0], size[1], 4);
      const std::vector<PIXEL_YC> before = empty.pixels;
      rotator.RotateFrameChroma(empty.View());
      EXPECT_EQ(FirstDifference(empty.pixels, before), -1) << MemoName(memo) << ", " << size[0] << " x " << size[1];
    }
  }
}

// Frames of every width up to 40 (so every remainder after a vector's lanes
// and a group of hits) inside padded rows, pairs in the memo's range, at its
// edges and beyond, twice (the second frame hits where the first filled).
TEST_P(ChromaRotatorTest, OnFramesOfEveryShortWidth) {
  std::mt19937 random(31);
  for (bool memo : {false, true}) {
    ChromaRotator rotator(level());
    if (memo) rotator.EnsureRotationCache();
    for (int16_t tag : {0, 125, -1999, 1800, 3000}) {
      rotator.SetSetting(CorrectionSettingOfTag(tag));
      for (int32_t w = 0; w <= 40; ++w) {
        const int32_t h = 3, stride = w + 3;
        std::vector<PIXEL_YC> before(static_cast<size_t>(stride) * (h + 1));
        for (PIXEL_YC& p : before) {
          const auto component = [&] {
            switch (random() % 8) {
              case 0: return static_cast<int16_t>(random());
              case 1: return static_cast<int16_t>(random() % 2 ? 2047 : -2048);
              case 2: return static_cast<int16_t>(random() % 2 ? 2048 : -2049);
              default: return static_cast<int16_t>(static_cast<int>(random() % 4096) - 2048);
            }
          };
          p = PIXEL_YC{static_cast<int16_t>(random()), component(), component()};
        }
        const std::vector<PIXEL_YC> want = Expected(before, w, h, stride, rotator.setting().angle);
        for (const char* pass : {"first", "second"}) {
          std::vector<PIXEL_YC> got = before;
          rotator.RotateFrameChroma(YcFrameView{got.data(), w, h, stride});
          EXPECT_EQ(FirstDifference(got, want), -1)
              << MemoName(memo) << ", tag " << tag << ", width " << w << ", " << pass << " frame";
        }
      }
    }
  }
}

// The memo's slots, which tests write to prove lookups; the rotator itself
// hands out only a read-only view.
CacheEntry& SlotOf(const ChromaRotator& rotator, int16_t cb, int16_t cr) {
  return const_cast<RotationCache*>(rotator.rotation_cache())->slots[CacheSlotIndex(cb + kCacheBias, cr + kCacheBias)];
}

bool InMemoRange(ChromaPair p) { return p.cb >= -2048 && p.cb <= 2047 && p.cr >= -2048 && p.cr <= 2047; }

std::vector<PIXEL_YC> RowOf(const std::vector<ChromaPair>& pairs) {
  std::vector<PIXEL_YC> row;
  for (const ChromaPair& p : pairs) row.push_back(PIXEL_YC{3, p.cb, p.cr});
  return row;
}

TEST_P(ChromaRotatorTest, OnRowsMixingHitsMissesAndPairsOutsideTheMemo) {
  // Few distinct pairs, so that rows mix hits, repeats, misses and pairs
  // outside the memo at every position of a group; 37 is no multiple of any.
  std::mt19937 random(5);
  // The first and the last slot are among the frequent pairs.
  std::vector<ChromaPair> pool = {{-2048, -2048}, {2047, 2047}};
  for (int k = 2; k < 40; ++k) {
    const int spread = k % 5 == 0 ? 6000 : 4000;
    pool.push_back(ChromaPair{static_cast<int16_t>(static_cast<int>(random() % spread) - spread / 2),
                              static_cast<int16_t>(static_cast<int>(random() % spread) - spread / 2)});
  }
  const int32_t w = 37, h = 9;
  std::vector<PIXEL_YC> frame(static_cast<size_t>(w) * h);
  for (PIXEL_YC& p : frame) {
    const ChromaPair& pair = pool[random() % (random() % 3 == 0 ? 8 : pool.size())];
    p = PIXEL_YC{3, pair.cb, pair.cr};
  }
  ChromaRotator rotator(level());
  rotator.SetSetting(CorrectionSettingFromTracks(12, 5));
  rotator.EnsureRotationCache();
  ASSERT_NE(rotator.rotation_cache(), nullptr);
  const float angle = rotator.setting().angle;
  // Warm the memo for half of the pool first.
  std::vector<PIXEL_YC> half = RowOf(std::vector<ChromaPair>(pool.begin(), pool.begin() + 20));
  rotator.RotateFrameChroma(YcFrameView{half.data(), 20, 1, 20});
  const std::vector<PIXEL_YC> want = Expected(frame, w, h, w, angle);
  for (int round = 0; round < 2; ++round) {
    std::vector<PIXEL_YC> out = frame;
    rotator.RotateFrameChroma(YcFrameView{out.data(), w, h, w});
    EXPECT_EQ(FirstDifference(out, want), -1) << "round " << round;
    for (const ChromaPair& p : pool) {
      if (!InMemoRange(p)) continue;
      const CacheEntry& slot = SlotOf(rotator, p.cb, p.cr);
      if (slot.tag != 125) continue;  // not in the frame and not warmed
      const ChromaPair direct = RotateChroma(p.cb, p.cr, angle);
      EXPECT_TRUE(slot.cb == direct.cb && slot.cr == direct.cr) << p.cb << ", " << p.cr;
    }
  }
}

TEST_P(ChromaRotatorTest, OnLongRowsSwitchingBetweenMissesAndHits) {
  // Rows longer than the read-ahead and a batch: every pair distinct (misses
  // one after another), then pairs warmed before (hits), pairs outside the
  // memo, then a few pairs repeating (misses, then hits of the same row).
  std::mt19937 random(6);
  auto any_pair = [&random] {
    return ChromaPair{static_cast<int16_t>(static_cast<int>(random() % 4096) - 2048),
                      static_cast<int16_t>(static_cast<int>(random() % 4096) - 2048)};
  };
  std::vector<ChromaPair> warmed(8), repeating(30);
  for (ChromaPair& p : warmed) p = any_pair();
  for (ChromaPair& p : repeating) p = any_pair();
  const int32_t w = 301, h = 3;
  std::vector<PIXEL_YC> frame;
  for (int32_t i = 0; i < h; ++i) {
    for (int32_t j = 0; j < w; ++j) {
      ChromaPair pair = j < 100   ? any_pair()
                        : j < 180 ? warmed[random() % warmed.size()]
                        : j < 200 ? ChromaPair{static_cast<int16_t>(2048 + j), static_cast<int16_t>(-j)}
                                  : repeating[random() % repeating.size()];
      frame.push_back(PIXEL_YC{3, pair.cb, pair.cr});
    }
  }
  ChromaRotator rotator(level());
  rotator.SetSetting(CorrectionSettingFromTracks(12, 5));
  rotator.EnsureRotationCache();
  ASSERT_NE(rotator.rotation_cache(), nullptr);
  const float angle = rotator.setting().angle;
  std::vector<PIXEL_YC> warm = RowOf(warmed);
  rotator.RotateFrameChroma(YcFrameView{warm.data(), 8, 1, 8});
  std::vector<PIXEL_YC> want = Expected(frame, w, h, w, angle);

  std::vector<PIXEL_YC> out = frame;
  rotator.RotateFrameChroma(YcFrameView{out.data(), w, h, w});
  EXPECT_EQ(FirstDifference(out, want), -1) << "first frame";
  for (const PIXEL_YC& p : frame) {
    if (p.cb > 2047) continue;
    const CacheEntry& slot = SlotOf(rotator, p.cb, p.cr);
    const ChromaPair direct = RotateChroma(p.cb, p.cr, angle);
    ASSERT_TRUE(slot.tag == 125 && slot.cb == direct.cb && slot.cr == direct.cr) << p.cb << ", " << p.cr;
  }
  // The next frame hits everywhere in the memo: a slot in the stretch of
  // distinct pairs, given a value no rotation gives, shows that it is read
  // from there.
  CacheEntry& poisoned = SlotOf(rotator, frame[50].cb, frame[50].cr);
  poisoned.cb = 12345;
  poisoned.cr = -12345;
  out = frame;
  rotator.RotateFrameChroma(YcFrameView{out.data(), w, h, w});
  EXPECT_TRUE(out[50].cb == 12345 && out[50].cr == -12345);
  for (size_t k = 0; k < frame.size(); ++k) {
    if (frame[k].cb == frame[50].cb && frame[k].cr == frame[50].cr) want[k] = PIXEL_YC{3, 12345, -12345};
  }
  EXPECT_EQ(FirstDifference(out, want), -1) << "warm frame";
}

// Frames of the kinds the memo's policy tells apart, big enough that it
// judges many windows: noise (misses, pairs outside the memo alone and in
// runs), a palette in runs (a photograph's
// hits), and one of each half (the walk leaves the memo halfway).
enum class FrameKind { kNoise, kPalette, kPaletteThenNoise };

std::vector<PIXEL_YC> FrameOf(FrameKind kind, int32_t h, int32_t stride, std::mt19937& random) {
  std::vector<ChromaPair> palette;
  std::mt19937 fixed(8);  // the same palette in every frame
  for (int k = 0; k < 60; ++k) {
    palette.push_back(ChromaPair{static_cast<int16_t>(static_cast<int>(fixed() % 4000) - 2000),
                                 static_cast<int16_t>(static_cast<int>(fixed() % 4000) - 2000)});
  }
  std::vector<PIXEL_YC> frame(static_cast<size_t>(stride) * h);
  ChromaPair colour = palette[0];
  int32_t outside_run = 0;
  for (size_t k = 0; k < frame.size(); ++k) {
    const bool noise = kind == FrameKind::kNoise || (kind == FrameKind::kPaletteThenNoise && k >= frame.size() / 2);
    ChromaPair pair;
    if (!noise) {
      if (random() % 6 == 0) colour = palette[random() % palette.size()];
      pair = colour;
    } else {
      if (outside_run == 0 && random() % 40 == 0) outside_run = static_cast<int32_t>(random() % 12);
      pair = ChromaPair{static_cast<int16_t>(static_cast<int>(random() % 4096) - 2048),
                        static_cast<int16_t>(random() % 16 == 0 ? random() : random() % 4096 - 2048)};
      if (outside_run > 0) {
        --outside_run;
        pair.cb = static_cast<int16_t>(2048 + random() % 3000);
      }
    }
    frame[k] = PIXEL_YC{static_cast<int16_t>(k), pair.cb, pair.cr};
  }
  return frame;
}

const char* MemoUseName(MemoUse use) {
  switch (use) {
    case MemoUse::kMeasured: return "measured";
    case MemoUse::kEveryPixel: return "every pixel";
    default: return "none";
  }
}

// Slots of the frame's in-range pairs that carry the tag, of all of them.
double ShareFilled(const ChromaRotator& rotator, const std::vector<PIXEL_YC>& frame, int16_t tag) {
  int64_t in_range = 0, filled = 0;
  for (const PIXEL_YC& p : frame) {
    if (!InMemoRange(ChromaPair{p.cb, p.cr})) continue;
    ++in_range;
    filled += SlotOf(rotator, p.cb, p.cr).tag == tag;
  }
  return static_cast<double>(filled) / static_cast<double>(in_range);
}

TEST_P(ChromaRotatorTest, GivesTheSamePixelsWhateverItsMemoDecides) {
  constexpr int32_t kW = 250, kH = 48, kStride = 253;
  const FrameKind kinds[] = {FrameKind::kNoise,   FrameKind::kPalette, FrameKind::kPalette,         FrameKind::kNoise,
                             FrameKind::kPalette, FrameKind::kNoise,   FrameKind::kPaletteThenNoise};
  for (MemoUse use : {MemoUse::kMeasured, MemoUse::kEveryPixel, MemoUse::kNone}) {
    ChromaRotator rotator(level());
    rotator.SetMemoUse(use);
    rotator.EnsureRotationCache();
    ASSERT_NE(rotator.rotation_cache(), nullptr);
    std::mt19937 random(9);
    for (int16_t tag : {125, -640}) {
      rotator.SetSetting(CorrectionSettingOfTag(tag));
      for (size_t f = 0; f < std::size(kinds); ++f) {
        const std::vector<PIXEL_YC> before = FrameOf(kinds[f], kH, kStride, random);
        const std::vector<PIXEL_YC> want = Expected(before, kW, kH, kStride, rotator.setting().angle);
        std::vector<PIXEL_YC> got = before;
        rotator.RotateFrameChroma(YcFrameView{got.data(), kW, kH, kStride});
        ASSERT_EQ(FirstDifference(got, want), -1) << MemoUseName(use) << ", tag " << tag << ", frame " << f;
      }
    }
  }
}

// The measured walk does take each path: after a noise frame, whose memo did
// not pay (whether its counts or its clock said so), the next noise frame
// leaves the memo after its first window on its counts alone (its pairs'
// slots stay unfilled), and a palette's frames fill every slot of theirs;
// the memo's own rule fills every slot of the noise.
TEST_P(ChromaRotatorTest, MeasuredWalkLeavesTheMemoOnNoiseAndKeepsItOnAPalette) {
  constexpr int32_t kW = 256, kH = 64;
  std::mt19937 random(10);
  const std::vector<PIXEL_YC> noise = FrameOf(FrameKind::kNoise, kH, kW, random);
  const std::vector<PIXEL_YC> more_noise = FrameOf(FrameKind::kNoise, kH, kW, random);
  const std::vector<PIXEL_YC> palette = FrameOf(FrameKind::kPalette, kH, kW, random);
  for (MemoUse use : {MemoUse::kMeasured, MemoUse::kEveryPixel}) {
    ChromaRotator rotator(level());
    rotator.SetMemoUse(use);
    rotator.EnsureRotationCache();
    rotator.SetSetting(CorrectionSettingOfTag(125));
    std::vector<PIXEL_YC> work = noise;
    rotator.RotateFrameChroma(YcFrameView{work.data(), kW, kH, kW});
    work = more_noise;
    rotator.RotateFrameChroma(YcFrameView{work.data(), kW, kH, kW});
    const double noise_filled = ShareFilled(rotator, more_noise, 125);
    if (use == MemoUse::kMeasured && level() != CpuLevel::kReference) {
      EXPECT_LT(noise_filled, 0.1) << "one window of the second noise frame goes through the memo";
    } else if (use == MemoUse::kEveryPixel) {
      EXPECT_EQ(noise_filled, 1.0);
    }
    // After noise, a palette's frames find the memo again: the second at the
    // latest, whose first window hits what the first one's filled.
    for (int frame = 0; frame < 2; ++frame) {
      work = palette;
      rotator.RotateFrameChroma(YcFrameView{work.data(), kW, kH, kW});
    }
    EXPECT_EQ(ShareFilled(rotator, palette, 125), 1.0) << MemoUseName(use);
  }
}

}  // namespace
