/*
 * Checks that rotating chroma through the memo gives the same pairs as RotateChroma, and pins down
 * when slots are filled, reused, kept and dropped. The fixture's tests send small frames through
 * RunFrame, which asks for the memo and then rotates, and they read or overwrite slots directly to
 * tell a lookup from a fresh computation. A slot counts as filled for a setting by its tag, so
 * many tests turn on which tag is current. The last test compares the whole in-range grid with a
 * reference table, cold and then warm.
 */
#include "yc/rotation_cache.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/chroma_rotation.h"
#include "yc/chroma_rotator.h"
#include "core/correction_setting.h"
#include "core/cpu_level.h"
#include "tests/core/grid_reference.h"
#include "core/platform/table_memory.h"

namespace {

// Memory that can be made to run out, as an exhausted address space would.
bool g_refuse_memory = false;
// Refusal is read at each call, so a test can switch it on and off around single frames.
void* AllocateUnlessRefused(std::size_t bytes) {
  return g_refuse_memory ? nullptr : PlatformTableMemory().allocate(bytes);
}
// Release stays the platform's own, because every block handed out came from there, even if
// refusal was switched on afterwards.
const TableMemory kRefusableMemory{AllocateUnlessRefused, PlatformTableMemory().release};

// A value no rotation of a small pair gives: seeing it proves a lookup.
void Poison(CacheEntry& slot) {
  // The tag is left alone, so the slot still matches its setting and the next lookup under that
  // setting returns these values.
  slot.cb = 12345;
  slot.cr = -12345;
}

class RotationCacheTest : public testing::TestWithParam<CpuLevel> {
 protected:
  // The memo's own rule: every pixel in range through it.
  void SetUp() override {
    rotator_.SetMemoUse(MemoUse::kEveryPixel);
    // Gives tag 12 * 10 + 5 = 125, which the tests below expect in filled slots unless they set
    // other tracks.
    SetTracks(12, 5);
  }
  // The flag is global and would outlast a test that stops early, so it is cleared here for the
  // next one.
  void TearDown() override { g_refuse_memory = false; }

  void SetTracks(int32_t coarse, int32_t fine) { rotator_.SetSetting(CorrectionSettingFromTracks(coarse, fine)); }
  void EnsureRotationCache() { rotator_.EnsureRotationCache(); }
  void ReleaseRotationCache() { rotator_.ReleaseRotationCache(); }
  const RotationCache* Memo() const { return rotator_.rotation_cache(); }

  // Tests write slots to prove lookups; the rotator itself only hands out a
  // read-only view.
  CacheEntry& SlotOf(int16_t cb, int16_t cr) {
    // The memo must be present and both components within -2048..2047; the bias turns -2048 into
    // index 0.
    return const_cast<RotationCache*>(Memo())->slots[CacheSlotIndex(cb + kCacheBias, cr + kCacheBias)];
  }
  bool EverySlotEmpty() const {
    for (const CacheEntry& slot : Memo()->slots) {
      if (slot.tag != kEmptyTag) return false;
    }
    return true;
  }

  // What func_proc does with a frame: make the memo if absent, then rotate.
  std::vector<ChromaPair> RunFrame(const std::vector<ChromaPair>& pairs) {
    // The frame is one row as wide as the list, so results come back in the order of the pairs.
    std::vector<PIXEL_YC> pixels;
    for (const ChromaPair& p : pairs) pixels.push_back(PIXEL_YC{7, p.cb, p.cr});
    rotator_.EnsureRotationCache();
    rotator_.RotateFrameChroma(
        YcFrameView{pixels.data(), static_cast<int32_t>(pixels.size()), 1, static_cast<int32_t>(pixels.size())});
    std::vector<ChromaPair> out;
    for (const PIXEL_YC& p : pixels) out.push_back(ChromaPair{p.cb, p.cr});
    return out;
  }

  // Uses the angle set at the time of the call, so expected values must be taken before the tracks
  // change again.
  ChromaPair Direct(ChromaPair p) const { return RotateChroma(p.cb, p.cr, rotator_.setting().angle); }

  ChromaRotator rotator_{GetParam(), kRefusableMemory};
};

TEST_P(RotationCacheTest, IsAbsentAtLoadAndMadeWithEverySlotEmpty) {
  EXPECT_EQ(Memo(), nullptr);
  EnsureRotationCache();
  ASSERT_NE(Memo(), nullptr);
  EXPECT_TRUE(EverySlotEmpty());
}

TEST_P(RotationCacheTest, EnsureKeepsSlotsAndReleaseWhileAbsentDoesNothing) {
  EnsureRotationCache();
  const RotationCache* memo = Memo();
  // Written by hand: had the second Ensure cleared or remade the memo, this entry would be gone.
  SlotOf(5, 6) = CacheEntry{125, 1, 2};
  EnsureRotationCache();
  EXPECT_EQ(Memo(), memo);
  EXPECT_EQ(SlotOf(5, 6).tag, 125);
  EXPECT_EQ(SlotOf(5, 6).cb, 1);
  ReleaseRotationCache();
  ReleaseRotationCache();
  EXPECT_EQ(Memo(), nullptr);
}

TEST_P(RotationCacheTest, EdgeComponentsUseTheMemo) {
  // Both ends of the range for each component, and two corners where both are at an end.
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
  // The first four lie one step past an end: 2048 + 2048 = 4096 and -2049 + 2048 = -1 fall outside
  // the indices 0..4095.
  const std::vector<ChromaPair> outside = {{2048, 0}, {-2049, 0}, {0, 2048}, {0, -2049}, {30000, 5}, {-32768, 32767}};
  const std::vector<ChromaPair> out = RunFrame(outside);
  for (size_t k = 0; k < outside.size(); ++k) {
    EXPECT_EQ(out[k].cb, Direct(outside[k]).cb);
    EXPECT_EQ(out[k].cr, Direct(outside[k]).cr);
  }
  EXPECT_TRUE(EverySlotEmpty());
}

// An output of (0, 0) must still count as filled, so only the tag can tell it from an empty slot.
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
  // Marks the slot while it holds tag 300, so a later hit under this setting shows.
  Poison(SlotOf(only_a.cb, only_a.cr));

  SetTracks(-45, 3);
  const ChromaPair under_b = RunFrame({shared})[0];
  EXPECT_EQ(under_b.cb, Direct(shared).cb);
  // -45 * 10 + 3 = -447: the slot shared by both settings now belongs to the second one.
  EXPECT_EQ(SlotOf(shared.cb, shared.cr).tag, -447);

  // Back at tag 300, the shared pair finds -447 and is computed again, while the other pair's slot
  // still says 300.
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
  // 13 * 10 - 5 = 125, the same tag as 12 and 5, so the poisoned slot must hit.
  SetTracks(13, -5);
  EXPECT_EQ(RunFrame({p})[0].cb, 12345);
}

TEST_P(RotationCacheTest, WithoutMemoryFramesAreComputedDirectlyAndTheNextFrameAsksAgain) {
  g_refuse_memory = true;
  const std::vector<ChromaPair> pairs = {{100, 0}, {0, 0}, {-2048, 2047}, {5000, -5000}};
  const std::vector<ChromaPair> out = RunFrame(pairs);
  EXPECT_EQ(Memo(), nullptr);
  for (size_t k = 0; k < pairs.size(); ++k) {
    EXPECT_EQ(out[k].cb, Direct(pairs[k]).cb);
    EXPECT_EQ(out[k].cr, Direct(pairs[k]).cr);
  }
  g_refuse_memory = false;
  // An empty frame is enough, since RunFrame asks for the memo before it looks at pixels.
  RunFrame({});
  EXPECT_NE(Memo(), nullptr);
}

TEST_P(RotationCacheTest, ReleaseThenFrameGivesAFreshMemo) {
  RunFrame({{1, 2}, {3, 4}});
  ReleaseRotationCache();
  EXPECT_EQ(Memo(), nullptr);
  EnsureRotationCache();
  EXPECT_TRUE(EverySlotEmpty());
}

TEST_P(RotationCacheTest, SettingWithTheEmptyMarkBypassesTheMemo) {
  // Under this setting an untouched slot carries the current tag, so a lookup would take it for a
  // hit; matching Direct shows that none was used.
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

// How the memo is kept does not depend on the kernels: the fastest level
// (the kernel suite holds every level's frames to RotateChroma).
INSTANTIATE_TEST_SUITE_P(Fastest, RotationCacheTest, testing::Values(FastestCpuLevel()),
                         [](const testing::TestParamInfo<CpuLevel>& info) { return CpuLevelName(info.param); });

// Every in-range pair, first through misses (filling), then through hits, with
// the fastest kernels (the kernel suite holds the others equal to them).
class ExhaustiveGridTest : public testing::TestWithParam<int16_t> {};

TEST_P(ExhaustiveGridTest, MemoOutputEqualsDirectOutput) {
  ChromaRotator rotator(FastestCpuLevel());
  rotator.SetMemoUse(MemoUse::kEveryPixel);  // misses from end to end: the measured walk would leave
  rotator.SetSetting(CorrectionSettingOfTag(GetParam()));
  const float angle = rotator.setting().angle;
  rotator.EnsureRotationCache();
  ASSERT_NE(rotator.rotation_cache(), nullptr);

  constexpr int32_t kRowsPerBlock = 256;
  std::vector<PIXEL_YC> block(static_cast<size_t>(kRowsPerBlock) * kCacheSide);
  const std::vector<ChromaPair> grid = GridReference(angle);
  int64_t mismatches = 0;
  for (int32_t cb0 = -kCacheBias; cb0 < kCacheBias; cb0 += kRowsPerBlock) {
    // The reference runs cb by cb with cr fastest: cb0 = -1792 starts at (-1792 + 2048) * 4096 =
    // 1048576.
    const ChromaPair* direct = grid.data() + static_cast<size_t>(cb0 + kCacheBias) * kCacheSide;
    for (int pass = 0; pass < 2; ++pass) {
      // Rotation writes over its input, so the block is filled again before the second pass.
      for (int32_t i = 0; i < kRowsPerBlock; ++i) {
        for (int32_t j = 0; j < kCacheSide; ++j) {
          block[static_cast<size_t>(i) * kCacheSide + j] =
              PIXEL_YC{0, static_cast<int16_t>(cb0 + i), static_cast<int16_t>(j - kCacheBias)};
        }
      }
      rotator.RotateFrameChroma(YcFrameView{block.data(), kCacheSide, kRowsPerBlock, kCacheSide});
      for (size_t k = 0; k < block.size(); ++k) {
        const bool wrong = block[k].cb != direct[k].cb || block[k].cr != direct[k].cr;
        // Only the first difference is described, to keep a broken kernel from flooding the log;
        // the rest are just counted. Position k = 4097 in a block is cb0 + 1 and cr = 1 - 2048 =
        // -2047.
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

// Each tag runs with a rotator of its own, so its first pass starts from an empty memo.
INSTANTIATE_TEST_SUITE_P(Tags, ExhaustiveGridTest, testing::Values(0, 1, 125, -1234, 2000, -2000));

}  // namespace
