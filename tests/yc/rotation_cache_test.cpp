#include "rotation_cache.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "chroma_rotation.h"
#include "chroma_rotator.h"
#include "correction_setting.h"
#include "every_cpu_level.h"
#include "grid_reference.h"
#include "platform/table_memory.h"

namespace {

// Memory that can be made to run out, as an exhausted address space would.
bool g_refuse_memory = false;
void* AllocateUnlessRefused(std::size_t bytes) {
  return g_refuse_memory ? nullptr : PlatformTableMemory().allocate(bytes);
}
const TableMemory kRefusableMemory{AllocateUnlessRefused, PlatformTableMemory().release};

// A value no rotation of a small pair gives: seeing it proves a lookup.
void Poison(CacheEntry& slot) {
  slot.cb = 12345;
  slot.cr = -12345;
}

// Every case runs at every CPU level: its hit loop, and its direct step computing the misses.
class RotationCacheTest : public testing::TestWithParam<CpuLevel> {
 protected:
  void SetUp() override { SetTracks(12, 5); }
  void TearDown() override { g_refuse_memory = false; }

  void SetTracks(int32_t coarse, int32_t fine) { rotator_.SetSetting(CorrectionSettingFromTracks(coarse, fine)); }
  void EnsureRotationCache() { rotator_.EnsureRotationCache(); }
  void ReleaseRotationCache() { rotator_.ReleaseRotationCache(); }
  const RotationCache* Table() const { return rotator_.rotation_cache(); }

  // Tests write slots to prove lookups; the rotator itself only hands out a
  // read-only view.
  CacheEntry& SlotOf(int16_t cb, int16_t cr) {
    return const_cast<RotationCache*>(Table())->slots[CacheSlotIndex(cb + kCacheBias, cr + kCacheBias)];
  }
  bool EverySlotEmpty() const {
    for (const CacheEntry& slot : Table()->slots) {
      if (slot.tag != kEmptyTag) return false;
    }
    return true;
  }

  // What func_proc does with a frame: make the table if absent, then rotate.
  std::vector<ChromaPair> RunFrame(const std::vector<ChromaPair>& pairs) {
    std::vector<PIXEL_YC> pixels;
    for (const ChromaPair& p : pairs) pixels.push_back(PIXEL_YC{7, p.cb, p.cr});
    rotator_.EnsureRotationCache();
    rotator_.RotateFrameChroma(YcFrameView{pixels.data(), static_cast<int32_t>(pixels.size()), 1,
                                           static_cast<int32_t>(pixels.size())});
    std::vector<ChromaPair> out;
    for (const PIXEL_YC& p : pixels) out.push_back(ChromaPair{p.cb, p.cr});
    return out;
  }

  ChromaPair Direct(ChromaPair p) const { return RotateChroma(p.cb, p.cr, rotator_.setting().angle); }

  ChromaRotator rotator_{GetParam(), kRefusableMemory};
};

TEST(ChromaRotatorTest, StartsAtTagZero) {
  const ChromaRotator rotator(CpuLevel::kReference);
  EXPECT_EQ(rotator.setting().tag, 0);
  EXPECT_EQ(rotator.setting().angle, 0.0f);
  EXPECT_EQ(rotator.rotation_cache(), nullptr);
}

TEST_P(RotationCacheTest, IsAbsentAtLoadAndMadeWithEverySlotEmpty) {
  EXPECT_EQ(Table(), nullptr);
  EnsureRotationCache();
  ASSERT_NE(Table(), nullptr);
  EXPECT_TRUE(EverySlotEmpty());
}

TEST_P(RotationCacheTest, EnsureKeepsSlotsAndReleaseWhileAbsentDoesNothing) {
  EnsureRotationCache();
  const RotationCache* table = Table();
  SlotOf(5, 6) = CacheEntry{125, 1, 2};
  EnsureRotationCache();
  EXPECT_EQ(Table(), table);
  EXPECT_EQ(SlotOf(5, 6).tag, 125);
  EXPECT_EQ(SlotOf(5, 6).cb, 1);
  ReleaseRotationCache();
  ReleaseRotationCache();
  EXPECT_EQ(Table(), nullptr);
}

TEST_P(RotationCacheTest, EdgeComponentsUseTheTable) {
  const ChromaPair in_range[] = {{2047, 0}, {-2048, 0}, {0, 2047}, {0, -2048}, {-2048, -2048}, {2047, 2047}};
  for (const ChromaPair& p : in_range) {
    const ChromaPair out = RunFrame({p})[0];
    const ChromaPair direct = Direct(p);
    EXPECT_EQ(out.cb, direct.cb);
    EXPECT_EQ(out.cr, direct.cr);
    const CacheEntry& slot = SlotOf(p.cb, p.cr);
    EXPECT_EQ(slot.tag, 125) << p.cb << ", " << p.cr;
    EXPECT_EQ(slot.cb, direct.cb);
    EXPECT_EQ(slot.cr, direct.cr);
  }
}

TEST_P(RotationCacheTest, ComponentsBeyondTheRangeAreComputedAndNeverStored) {
  const std::vector<ChromaPair> outside = {{2048, 0}, {-2049, 0}, {0, 2048}, {0, -2049}, {30000, 5}, {-32768, 32767}};
  const std::vector<ChromaPair> out = RunFrame(outside);
  for (size_t k = 0; k < outside.size(); ++k) {
    EXPECT_EQ(out[k].cb, Direct(outside[k]).cb);
    EXPECT_EQ(out[k].cr, Direct(outside[k]).cr);
  }
  EXPECT_TRUE(EverySlotEmpty());
}

TEST_P(RotationCacheTest, ZeroPairFillsItsSlotAndThenHits) {
  EXPECT_EQ(RunFrame({{0, 0}})[0].cb, 0);
  const CacheEntry& slot = SlotOf(0, 0);
  EXPECT_EQ(slot.tag, 125);
  EXPECT_EQ(slot.cb, 0);
  EXPECT_EQ(slot.cr, 0);
  Poison(SlotOf(0, 0));
  EXPECT_EQ(RunFrame({{0, 0}})[0].cb, 12345);
}

TEST_P(RotationCacheTest, RepeatedPairGetsTheStoredOutput) {
  const ChromaPair p{300, -400};
  const std::vector<ChromaPair> twice = RunFrame({p, p});
  EXPECT_EQ(twice[0].cb, Direct(p).cb);
  EXPECT_EQ(twice[1].cb, twice[0].cb);
  EXPECT_EQ(twice[1].cr, twice[0].cr);
  Poison(SlotOf(p.cb, p.cr));
  const ChromaPair hit = RunFrame({p})[0];
  EXPECT_EQ(hit.cb, 12345);
  EXPECT_EQ(hit.cr, -12345);
}

TEST_P(RotationCacheTest, ReturningToASettingFindsWhatOthersDidNotOverwrite) {
  const ChromaPair shared{100, 200};
  const ChromaPair only_a{-50, 75};
  SetTracks(30, 0);
  RunFrame({shared, only_a});
  Poison(SlotOf(only_a.cb, only_a.cr));

  SetTracks(-45, 3);
  const ChromaPair under_b = RunFrame({shared})[0];
  EXPECT_EQ(under_b.cb, Direct(shared).cb);
  EXPECT_EQ(SlotOf(shared.cb, shared.cr).tag, -447);

  SetTracks(30, 0);
  const std::vector<ChromaPair> again = RunFrame({shared, only_a});
  EXPECT_EQ(again[0].cb, Direct(shared).cb);
  EXPECT_EQ(again[0].cr, Direct(shared).cr);
  EXPECT_EQ(SlotOf(shared.cb, shared.cr).tag, 300);
  EXPECT_EQ(again[1].cb, 12345) << "a slot not met under the other setting still hits";
}

TEST_P(RotationCacheTest, TrackPairsWithTheSameTagShareSlots) {
  const ChromaPair p{-700, 900};
  SetTracks(12, 5);
  RunFrame({p});
  Poison(SlotOf(p.cb, p.cr));
  SetTracks(13, -5);
  EXPECT_EQ(RunFrame({p})[0].cb, 12345);
}

TEST_P(RotationCacheTest, WithoutMemoryFramesAreComputedDirectlyAndTheNextFrameAsksAgain) {
  g_refuse_memory = true;
  const std::vector<ChromaPair> pairs = {{100, 0}, {0, 0}, {-2048, 2047}, {5000, -5000}};
  const std::vector<ChromaPair> out = RunFrame(pairs);
  EXPECT_EQ(Table(), nullptr);
  for (size_t k = 0; k < pairs.size(); ++k) {
    EXPECT_EQ(out[k].cb, Direct(pairs[k]).cb);
    EXPECT_EQ(out[k].cr, Direct(pairs[k]).cr);
  }
  g_refuse_memory = false;
  RunFrame({});
  EXPECT_NE(Table(), nullptr);
}

TEST_P(RotationCacheTest, ReleaseThenFrameGivesAFreshTable) {
  RunFrame({{1, 2}, {3, 4}});
  ReleaseRotationCache();
  EXPECT_EQ(Table(), nullptr);
  EnsureRotationCache();
  EXPECT_TRUE(EverySlotEmpty());
}

TEST_P(RotationCacheTest, SettingWithTheEmptyMarkBypassesTheTable) {
  SetTracks(400, 0);
  ASSERT_EQ(rotator_.setting().tag, kEmptyTag);
  const std::vector<ChromaPair> pairs = {{100, 0}, {-3, 700}, {2047, -2048}};
  const std::vector<ChromaPair> out = RunFrame(pairs);
  for (size_t k = 0; k < pairs.size(); ++k) {
    EXPECT_EQ(out[k].cb, Direct(pairs[k]).cb);
    EXPECT_EQ(out[k].cr, Direct(pairs[k]).cr);
  }
  EXPECT_TRUE(EverySlotEmpty());
}

TEST_P(RotationCacheTest, MixedRowsOfHitsMissesAndOutOfRangePairsEqualTheDirectStep) {
  // Few distinct pairs, so that rows mix hits, repeats, misses and pairs
  // outside the table at every position of a group; 37 is no multiple of any.
  std::mt19937 random(5);
  // The first and the last slot of the table are among the frequent pairs.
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
  EnsureRotationCache();
  // Warm the table for half of the pool first.
  std::vector<ChromaPair> half(pool.begin(), pool.begin() + 20);
  RunFrame(half);
  for (int round = 0; round < 2; ++round) {
    std::vector<PIXEL_YC> out = frame;
    rotator_.RotateFrameChroma(YcFrameView{out.data(), w, h, w});
    for (size_t k = 0; k < frame.size(); ++k) {
      const ChromaPair want = Direct(ChromaPair{frame[k].cb, frame[k].cr});
      ASSERT_EQ(out[k].cb, want.cb) << "round " << round << ", pixel " << k;
      ASSERT_EQ(out[k].cr, want.cr) << "round " << round << ", pixel " << k;
      ASSERT_EQ(out[k].y, 3) << "round " << round << ", pixel " << k;
    }
    for (const ChromaPair& p : pool) {
      if (p.cb < -2048 || p.cb > 2047 || p.cr < -2048 || p.cr > 2047) continue;
      const CacheEntry& slot = SlotOf(p.cb, p.cr);
      if (slot.tag != 125) continue;  // not in the frame and not warmed
      EXPECT_EQ(slot.cb, Direct(p).cb);
      EXPECT_EQ(slot.cr, Direct(p).cr);
    }
  }
}

TEST_P(RotationCacheTest, LongRowsSwitchingBetweenMissesAndHitsEqualTheDirectStep) {
  // Rows longer than the read-ahead and a batch: every pair distinct (misses
  // one after another), then pairs warmed before (hits), pairs outside the
  // table, then a few pairs repeating (misses, then hits of the same row).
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
  EnsureRotationCache();
  RunFrame(warmed);
  auto expect_direct = [&](const std::vector<PIXEL_YC>& out, const std::string& what) {
    for (size_t k = 0; k < frame.size(); ++k) {
      const ChromaPair want = Direct(ChromaPair{frame[k].cb, frame[k].cr});
      ASSERT_TRUE(out[k].cb == want.cb && out[k].cr == want.cr && out[k].y == 3) << what << ", pixel " << k;
    }
  };
  std::vector<PIXEL_YC> out = frame;
  rotator_.RotateFrameChroma(YcFrameView{out.data(), w, h, w});
  expect_direct(out, "first frame");
  for (const PIXEL_YC& p : frame) {
    if (p.cb > 2047) continue;
    const CacheEntry& slot = SlotOf(p.cb, p.cr);
    const ChromaPair want = Direct(ChromaPair{p.cb, p.cr});
    ASSERT_TRUE(slot.tag == 125 && slot.cb == want.cb && slot.cr == want.cr) << p.cb << ", " << p.cr;
  }
  // The next frame hits everywhere in the table: a poisoned slot in the stretch
  // of distinct pairs shows that it is read from there.
  Poison(SlotOf(frame[50].cb, frame[50].cr));
  out = frame;
  rotator_.RotateFrameChroma(YcFrameView{out.data(), w, h, w});
  EXPECT_EQ(out[50].cb, 12345);
  EXPECT_EQ(out[50].cr, -12345);
  out[50] = PIXEL_YC{3, Direct(ChromaPair{frame[50].cb, frame[50].cr}).cb, Direct(ChromaPair{frame[50].cb, frame[50].cr}).cr};
  expect_direct(out, "warm frame");
}

INSTANTIATE_TEST_SUITE_P(EveryCpuLevel, RotationCacheTest, testing::ValuesIn(EveryCpuLevel()), CpuLevelParamName);

// Every in-range pair, first through misses (filling), then through hits, with
// the fastest kernel (the direct-step suite holds the others equal to it).
class FullGridTest : public testing::TestWithParam<int16_t> {};

TEST_P(FullGridTest, TableOutputEqualsDirectOutput) {
  ChromaRotator rotator(FastestCpuLevel());
  rotator.SetSetting(CorrectionSettingOfTag(GetParam()));
  const float angle = rotator.setting().angle;
  rotator.EnsureRotationCache();
  ASSERT_NE(rotator.rotation_cache(), nullptr);

  constexpr int32_t kRowsPerBlock = 256;
  std::vector<PIXEL_YC> block(static_cast<size_t>(kRowsPerBlock) * kCacheSide);
  const std::vector<ChromaPair> grid = GridReference(angle);
  int64_t mismatches = 0;
  for (int32_t cb0 = -kCacheBias; cb0 < kCacheBias; cb0 += kRowsPerBlock) {
    const ChromaPair* direct = grid.data() + static_cast<size_t>(cb0 + kCacheBias) * kCacheSide;
    for (int pass = 0; pass < 2; ++pass) {
      for (int32_t i = 0; i < kRowsPerBlock; ++i) {
        for (int32_t j = 0; j < kCacheSide; ++j) {
          block[static_cast<size_t>(i) * kCacheSide + j] =
              PIXEL_YC{0, static_cast<int16_t>(cb0 + i), static_cast<int16_t>(j - kCacheBias)};
        }
      }
      rotator.RotateFrameChroma(YcFrameView{block.data(), kCacheSide, kRowsPerBlock, kCacheSide});
      for (size_t k = 0; k < block.size(); ++k) {
        const bool wrong = block[k].cb != direct[k].cb || block[k].cr != direct[k].cr;
        if (wrong && mismatches == 0) {
          ADD_FAILURE() << "first difference: pair (" << cb0 + static_cast<int32_t>(k / kCacheSide) << ", "
                        << static_cast<int32_t>(k % kCacheSide) - kCacheBias << ") at angle " << angle << ", pass "
                        << pass << ": want (" << direct[k].cb << ", " << direct[k].cr << "), got (" << block[k].cb
                        << ", " << block[k].cr << ")";
        }
        mismatches += wrong;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(Tags, FullGridTest, testing::Values(0, 1, 125, -1234, 2000, -2000));

}  // namespace
