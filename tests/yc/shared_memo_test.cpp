// Several threads rotating one frame through one memo, as a host's worker
// threads do: under ThreadSanitizer this shows the slots' accesses free of
// data races; everywhere, that every pixel still gets its direct rotation.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "core/chroma_rotation.h"
#include "yc/chroma_rotator.h"
#include "core/correction_setting.h"
#include "core/cpu_level.h"
#include "yc/row_claims.h"

namespace {

constexpr int kThreads = 4;

// Runs `work` on kThreads threads at once and waits for them.
template <class Work>
void OnThreads(Work work) {
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(work);
  for (std::thread& thread : threads) thread.join();
}

TEST(RowClaimsTest, EveryRowGoesToExactlyOneClaim) {
  for (int32_t rows : {0, 1, 3, kThreads - 1, 97, 1000}) {
    for (int32_t per_claim : {1, 2, 7, 5000}) {
      std::vector<std::atomic<int>> claimed(static_cast<std::size_t>(rows));
      RowClaims claims(rows);
      OnThreads([&] {
        for (RowClaims::Band band = claims.Claim(per_claim); band.first < band.end; band = claims.Claim(per_claim)) {
          EXPECT_LE(band.end - band.first, per_claim);
          for (int32_t row = band.first; row < band.end; ++row) claimed[row].fetch_add(1);
        }
      });
      for (int32_t row = 0; row < rows; ++row) {
        ASSERT_EQ(claimed[row].load(), 1) << "row " << row << " of " << rows << ", " << per_claim << " a claim";
      }
      EXPECT_EQ(claims.Claim(per_claim).first, rows) << "nothing is left to claim";
    }
  }
}

// Each pixel a pair of a small palette, so that the threads keep meeting the
// same pairs and filling the same slots at once; the palette has the
// memo's edges, pairs outside it and (0, 0).
class SharedMemoTest : public testing::TestWithParam<CpuLevel> {};

TEST_P(SharedMemoTest, ThreadsOnOneFrameGiveEveryPixelItsDirectRotation) {
  constexpr int32_t kW = 509, kH = 67, kStride = 512;
  std::mt19937 random(23);
  std::vector<ChromaPair> palette = {{0, 0}, {2047, -2048}, {-2048, 2047}, {2048, 1}, {-2049, 3}};
  while (palette.size() < 200) {
    palette.push_back(
        ChromaPair{static_cast<int16_t>(random() % 4200 - 2100), static_cast<int16_t>(random() % 4200 - 2100)});
  }
  std::vector<PIXEL_YC> input(static_cast<std::size_t>(kStride) * kH);
  std::vector<std::size_t> which(input.size());
  for (std::size_t k = 0; k < input.size(); ++k) {
    which[k] = random() % palette.size();
    input[k] = PIXEL_YC{static_cast<int16_t>(k), palette[which[k]].cb, palette[which[k]].cr};
  }
  // The measured walk's threads each judge their rows and leave a verdict;
  // the memo's own rule and none the same pixels.
  for (MemoUse use : {MemoUse::kMeasured, MemoUse::kEveryPixel, MemoUse::kNone}) {
    ChromaRotator rotator(GetParam());
    rotator.SetMemoUse(use);
    rotator.EnsureRotationCache();
    ASSERT_NE(rotator.rotation_cache(), nullptr);
    // A new setting (the threads fill slots), the same again (they read them),
    // another, and back to the first (slots of both).
    for (auto [coarse, fine] : {std::pair{12, 5}, std::pair{12, 5}, std::pair{-179, -9}, std::pair{12, 5}}) {
      rotator.SetSetting(CorrectionSettingFromTracks(coarse, fine));
      std::vector<PIXEL_YC> pixels = input;
      const YcFrameView view{pixels.data(), kW, kH, kStride};
      RowClaims claims(kH);
      OnThreads([&] { rotator.RotateClaimedRows(view, claims, 1); });
      std::vector<ChromaPair> want;
      for (const ChromaPair& p : palette) want.push_back(RotateChroma(p.cb, p.cr, rotator.setting().angle));
      int wrong = 0;
      for (std::size_t k = 0; k < pixels.size(); ++k) {
        const ChromaPair expected = static_cast<int32_t>(k % kStride) < kW ? want[which[k]] : palette[which[k]];
        wrong += pixels[k].y != input[k].y || pixels[k].cb != expected.cb || pixels[k].cr != expected.cr;
      }
      EXPECT_EQ(wrong, 0) << "tracks " << coarse << ", " << fine << ", use " << static_cast<int>(use);
    }
  }
}

// Every level: each reads and fills the slots in its own way.
INSTANTIATE_TEST_SUITE_P(CpuLevels, SharedMemoTest, testing::ValuesIn(CpuLevels().begin(), CpuLevels().end()),
                         [](const testing::TestParamInfo<CpuLevel>& info) { return CpuLevelName(info.param); });

}  // namespace
