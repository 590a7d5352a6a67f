// The memo hits' family: each form against the plain one, for a walk that
// owns the slots and for one that shares them: each gets the same crafted rows
// and the same memo, and must return the same count and write the same
// pixels. The first difference prints its row.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

#include "core/chroma_rotation.h"
#include "core/correction_setting.h"
#include "tests/kernels/kernel_family.h"
#include "yc/memo_hits.h"
#if defined(QUENLOR_X86)
#include "yc/x86/memo_hits_x86.h"
#endif

namespace {

constexpr int16_t kTag = 125;

FormId Pair(MemoHits hits) {
  return {reinterpret_cast<const void*>(hits.owned), reinterpret_cast<const void*>(hits.shared)};
}

// One memo where every pair of the bench's frame hits.
std::shared_ptr<RotationCache> BenchMemo() {
  auto memo = std::make_shared<RotationCache>();
  for (CacheEntry& slot : memo->slots) slot = CacheEntry{kEmptyTag, 0, 0};
  const float angle = CorrectionSettingOfTag(KernelBenchFrame::kTag).angle;
  for (const PIXEL_YC& p : BenchFrame().yc) {
    const ChromaPair r = RotateChroma(p.cb, p.cr, angle);
    memo->slots[CacheSlotIndex(static_cast<uint32_t>(p.cb + kCacheBias), static_cast<uint32_t>(p.cr + kCacheBias))] =
        CacheEntry{KernelBenchFrame::kTag, r.cb, r.cr};
  }
  return memo;
}

// A row at a time, as the frame walk calls it; the pixels left over at a
// row's end are not its work.
KernelBench HitsBench(const char* name, MemoHitsFn MemoHits::*form, const std::shared_ptr<RotationCache>& memo) {
  auto pixels = std::make_shared<std::vector<PIXEL_YC>>();
  return {name,
          [=](CpuLevel level) -> std::function<void()> {
            const MemoHitsFn run = MemoHitsFor(level).*form;
            return [=] {
              for (int32_t row = 0; row < KernelBenchFrame::kHeight; ++row) {
                run(pixels->data() + row * KernelBenchFrame::kWidth, KernelBenchFrame::kWidth, memo->slots,
                    KernelBenchFrame::kTag);
              }
            };
          },
          [pixels] { *pixels = BenchFrame().yc; }};
}

const KernelFamily& MemoHitsFamily() {
  static const KernelFamily family{
      "memo hits",
      [](CpuLevel level) { return Pair(MemoHitsFor(level)); },
      {
          {CpuLevel::kReference, Pair({MemoHitsPlain<SlotSharing::kOwned>, MemoHitsPlain<SlotSharing::kShared>})},
#if defined(QUENLOR_X86)
          {CpuLevel::kSse2, Pair({MemoHitsSse2<SlotSharing::kOwned>, MemoHitsSse2<SlotSharing::kShared>})},
#endif
      },
      [] {
        const std::shared_ptr<RotationCache> memo = BenchMemo();
        return std::vector<KernelBench>{HitsBench("memo hits (all hits)", &MemoHits::owned, memo),
                                        HitsBench("memo hits, shared (all hits)", &MemoHits::shared, memo)};
      },
  };
  return family;
}
const bool registered = RegisterKernelFamily(MemoHitsFamily());
QUENLOR_KERNEL_FAMILY_TESTS(MemoHitsTest, MemoHitsFamily());

// Only the slots a row touches matter: one memo serves every case, and each
// case empties the slots it filled, so that 96 MiB are swept once per test.
class SparseMemo {
 public:
  SparseMemo() : memo_(std::make_unique<RotationCache>()) {
    for (CacheEntry& slot : memo_->slots) slot = CacheEntry{kEmptyTag, 0, 0};
  }
  const CacheEntry* slots() const { return memo_->slots; }
  CacheEntry& SlotOf(int16_t cb, int16_t cr) {
    const uint32_t index =
        CacheSlotIndex(static_cast<uint32_t>(cb + kCacheBias), static_cast<uint32_t>(cr + kCacheBias));
    touched_.push_back(index);
    return memo_->slots[index];
  }
  static bool Inside(int16_t cb, int16_t cr) {
    return cb >= -kCacheBias && cb < kCacheBias && cr >= -kCacheBias && cr < kCacheBias;
  }
  // Every in-range pair of the row hits, with an output made from its input.
  void Fill(const std::vector<PIXEL_YC>& row) {
    for (const PIXEL_YC& p : row) {
      if (Inside(p.cb, p.cr)) {
        SlotOf(p.cb, p.cr) = CacheEntry{kTag, static_cast<int16_t>(p.cr ^ 0x5A5), static_cast<int16_t>(p.cb + 7)};
      }
    }
  }
  void Empty() {
    for (uint32_t index : touched_) memo_->slots[index] = CacheEntry{kEmptyTag, 0, 0};
    touched_.clear();
  }

 private:
  std::unique_ptr<RotationCache> memo_;
  std::vector<uint32_t> touched_;
};

std::string Describe(const std::vector<PIXEL_YC>& row) {
  std::ostringstream text;
  for (const PIXEL_YC& p : row) text << "(" << p.cb << ", " << p.cr << ") ";
  return text.str();
}

// The level's forms, for a walk that owns the slots and for one that shares
// them, against the plain one on one row.
void ExpectSameRun(CpuLevel level, const std::vector<PIXEL_YC>& row, const SparseMemo& memo, const std::string& what) {
  std::vector<PIXEL_YC> plain = row;
  const auto count = static_cast<int32_t>(row.size());
  const int32_t plain_done = MemoHitsPlain<SlotSharing::kShared>(plain.data(), count, memo.slots(), kTag);
  const MemoHits forms = MemoHitsFor(level);
  for (MemoHitsFn form : {forms.owned, forms.shared}) {
    std::vector<PIXEL_YC> fast = row;
    const int32_t fast_done = form(fast.data(), count, memo.slots(), kTag);
    ASSERT_EQ(fast_done, plain_done) << what << ": row " << Describe(row) << (form == forms.owned ? ", owned" : "");
    for (size_t k = 0; k < row.size(); ++k) {
      ASSERT_TRUE(plain[k].y == fast[k].y && plain[k].cb == fast[k].cb && plain[k].cr == fast[k].cr)
          << what << ": pixel " << k << " of row " << Describe(row) << (form == forms.owned ? ", owned" : "");
    }
  }
}

// The plain form is the one every other is held to: its owned form reads the
// slots as the shared one does, in other instructions.
bool RunsThePlainForm(CpuLevel level) { return MemoHitsFor(level).shared == &MemoHitsPlain<SlotSharing::kShared>; }

// Two groups and a few left over, so a run can end inside, between and after groups.
constexpr int32_t kRowLength = 2 * kHitGroup + 3;

std::vector<PIXEL_YC> RowOfHits(std::mt19937& random, int32_t length = kRowLength) {
  std::vector<PIXEL_YC> row(static_cast<size_t>(length));
  for (PIXEL_YC& p : row) {
    p = PIXEL_YC{static_cast<int16_t>(random()), static_cast<int16_t>(static_cast<int>(random() % 4096) - 2048),
                 static_cast<int16_t>(static_cast<int>(random() % 4096) - 2048)};
  }
  return row;
}

TEST_P(MemoHitsTest, WithEdgeComponentsAtEveryPositionOfAGroup) {
  if (RunsThePlainForm(level())) GTEST_SKIP() << "the plain form itself";
  std::mt19937 random(11);
  SparseMemo memo;
  const int16_t edges[] = {-2048, 2047, 2048, -2049, 0, INT16_MIN, INT16_MAX};
  for (int16_t edge : edges) {
    for (int on_cr = 0; on_cr < 2; ++on_cr) {
      for (int32_t position = 0; position < kRowLength; ++position) {
        std::vector<PIXEL_YC> row = RowOfHits(random);
        (on_cr ? row[position].cr : row[position].cb) = edge;
        memo.Empty();
        memo.Fill(row);
        std::ostringstream what;
        what << (on_cr ? "cr " : "cb ") << edge << " at " << position;
        ExpectSameRun(level(), row, memo, what.str());
      }
    }
  }
}

TEST_P(MemoHitsTest, WithATagMismatchAtEveryPositionOfAGroup) {
  if (RunsThePlainForm(level())) GTEST_SKIP() << "the plain form itself";
  std::mt19937 random(12);
  SparseMemo memo;
  for (int32_t position = 0; position < kRowLength; ++position) {
    for (int16_t other_tag : {kEmptyTag, static_cast<int16_t>(kTag + 1), static_cast<int16_t>(-kTag)}) {
      std::vector<PIXEL_YC> row = RowOfHits(random);
      memo.Empty();
      memo.Fill(row);
      memo.SlotOf(row[position].cb, row[position].cr).tag = other_tag;
      ExpectSameRun(level(), row, memo, "tag " + std::to_string(other_tag) + " at " + std::to_string(position));
    }
  }
}

TEST_P(MemoHitsTest, OnTheFirstAndLastSlotsAndShortRows) {
  if (RunsThePlainForm(level())) GTEST_SKIP() << "the plain form itself";
  std::mt19937 random(13);
  SparseMemo memo;
  for (int32_t length = 0; length <= kRowLength; ++length) {
    std::vector<PIXEL_YC> row = RowOfHits(random);
    row.resize(static_cast<size_t>(length));
    if (length > 0) row.front() = PIXEL_YC{1, -2048, -2048};
    if (length > 1) row.back() = PIXEL_YC{2, 2047, 2047};
    memo.Empty();
    memo.Fill(row);
    ExpectSameRun(level(), row, memo, "length " + std::to_string(length));
  }
}

// Long runs of whole groups: the run must stop where the plain one does, at a
// miss or a pair outside the memo, and no read may pass the row's end (the
// sanitizer run sees one).
TEST_P(MemoHitsTest, OnLongRowsStopWhereThePlainRunStops) {
  if (RunsThePlainForm(level())) GTEST_SKIP() << "the plain form itself";
  std::mt19937 random(14);
  SparseMemo memo;
  for (int32_t length : {8 * kHitGroup - 1, 8 * kHitGroup, 11 * kHitGroup + 5}) {
    for (int32_t stop = 0; stop <= length; stop += 3) {
      for (int kind = 0; kind < 3; ++kind) {
        std::vector<PIXEL_YC> row = RowOfHits(random, length);
        memo.Empty();
        memo.Fill(row);
        if (stop < length && kind == 1) memo.SlotOf(row[stop].cb, row[stop].cr).tag = kTag + 1;
        if (stop < length && kind == 2) row[stop].cr = 2048;
        ExpectSameRun(level(), row, memo,
                      "length " + std::to_string(length) + ", stop " + std::to_string(stop) +
                          (kind == 0   ? " (all hits)"
                           : kind == 1 ? " (tag)"
                                       : " (outside)"));
      }
    }
  }
}

}  // namespace
