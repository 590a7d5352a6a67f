// The planar layer against the per-pair definition: every depth, with and
// without its table or memo, warm and cold, on one thread and several, at every CPU
// level this machine runs.
#include "planar_correction.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "chroma_mapping.h"
#include "chroma_rotation.h"
#include "correction_setting.h"
#include "cpu_level.h"
#include "direct_step.h"
#include "host_pair_memo.h"
#include "test_slices.h"

namespace {

// Memory that is never there, as under an exhausted address space.
TableMemory RefusingMemory() {
  return TableMemory{[](std::size_t) -> void* { return nullptr; }, [](void*, std::size_t) {}};
}

struct Planes {
  std::vector<uint8_t> cb, cr;
};

uint16_t SampleAt(const std::vector<uint8_t>& plane, std::size_t k, int bits) {
  if (bits == 8) return plane[k];
  return static_cast<uint16_t>(plane[2 * k] | plane[2 * k + 1] << 8);
}

void SetSampleAt(std::vector<uint8_t>& plane, std::size_t k, int bits, uint16_t value) {
  if (bits == 8) {
    plane[k] = static_cast<uint8_t>(value);
  } else {
    plane[2 * k] = static_cast<uint8_t>(value);
    plane[2 * k + 1] = static_cast<uint8_t>(value >> 8);
  }
}

// Pairs drawn from a small pool (so that a memo meets them again, on other
// threads at the same time) and from anywhere, with samples above the maximum
// and the extremes of the 16-bit word.
Planes MakePlanes(int bits, std::size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  const uint32_t words = bits == 8 ? 256 : 65536;
  const uint32_t samples = 1u << bits;
  std::vector<std::pair<uint16_t, uint16_t>> pool(2000);
  for (auto& p : pool) p = {static_cast<uint16_t>(random() % samples), static_cast<uint16_t>(random() % samples)};
  pool[0] = {0, 0};
  pool[1] = {static_cast<uint16_t>(samples - 1), static_cast<uint16_t>(words - 1)};
  Planes planes{std::vector<uint8_t>(n * (bits > 8 ? 2 : 1)), std::vector<uint8_t>(n * (bits > 8 ? 2 : 1))};
  for (std::size_t k = 0; k < n; ++k) {
    std::pair<uint16_t, uint16_t> p = pool[random() % pool.size()];
    switch (random() % 8) {
      case 0: p = {static_cast<uint16_t>(random() % words), static_cast<uint16_t>(random() % words)}; break;
      case 1: p = {static_cast<uint16_t>(random() % samples), static_cast<uint16_t>(random() % samples)}; break;
      default: break;
    }
    SetSampleAt(planes.cb, k, bits, p.first);
    SetSampleAt(planes.cr, k, bits, p.second);
  }
  return planes;
}

// Each pair mapped, rotated by RotateChroma and mapped back; the count of
// samples above the maximum.
uint64_t Expected(Planes& planes, int bits, std::size_t n, float angle) {
  const ChromaMapping mapping(bits);
  std::map<std::pair<int16_t, int16_t>, ChromaPair> memo;
  uint64_t above = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const uint16_t b = SampleAt(planes.cb, k, bits), r = SampleAt(planes.cr, k, bits);
    above += (b > mapping.Maximum()) + (r > mapping.Maximum());
    const std::pair<int16_t, int16_t> in{mapping.ToYc(b), mapping.ToYc(r)};
    auto found = memo.find(in);
    if (found == memo.end()) found = memo.emplace(in, RotateChroma(in.first, in.second, angle)).first;
    SetSampleAt(planes.cb, k, bits, mapping.FromYc(found->second.cb));
    SetSampleAt(planes.cr, k, bits, mapping.FromYc(found->second.cr));
  }
  return above;
}

struct Way {
  const char* name;
  bool use_memo;
  bool refusing_memory;
  int threads;
};

const Way kWays[] = {
    {"memo or table, one thread", true, false, 1},
    {"memo or table, 5 threads", true, false, 5},
    {"none asked, 3 threads", false, false, 3},
    {"no memory for one, 2 threads", true, true, 2},
};

class PlanarDepthTest : public testing::TestWithParam<int> {};

TEST_P(PlanarDepthTest, EveryWayGivesThePerPairOutputColdAndWarmOnThreads) {
  const int bits = GetParam();
  const std::size_t n = 5 * 65536 + 77;  // enough for five slices, and a ragged end
  const CorrectionSetting setting = CorrectionSettingFromTracks(-33, -3);
  const Planes input = MakePlanes(bits, n, 1000 + bits);
  Planes want = input;
  const uint64_t want_above = Expected(want, bits, n, setting.angle);
  if (bits > 8 && bits < 16) {
    EXPECT_GT(want_above, 0u) << "the fixture must hold samples above the maximum";
  }
  for (CpuLevel level : CpuLevels()) {
    for (const Way& way : kWays) {
      ThreadedSlices threads(way.threads);
      PlanarCorrection correction(bits, setting, level, way.use_memo,
                                  way.refusing_memory ? RefusingMemory() : PlatformSparseMemory());
      EXPECT_EQ(correction.has_table_or_memo(), way.use_memo && !way.refusing_memory) << way.name;
      EXPECT_EQ(correction.maximum(), (1u << bits) - 1);
      for (const char* pass : {"cold", "warm"}) {
        Planes got = input;
        const uint64_t above = correction.CorrectPlanes(got.cb.data(), got.cr.data(), n, threads);
        EXPECT_EQ(above, want_above) << way.name << ", " << pass;
        EXPECT_TRUE(got.cb == want.cb && got.cr == want.cr)
            << bits << " bits, " << CpuLevelName(level) << ", " << way.name << ", " << pass;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, PlanarDepthTest, testing::Range(8, 17),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "bits"; });

TEST(PlanarCorrectionTest, ThreadsFillingOneTableTogetherGiveTheSameBytes) {
  // Every slice meets the same few pairs first, so that several threads miss
  // and fill the same entries at once.
  const int bits = 12;
  const std::size_t n = 8 * 65536;
  Planes input{std::vector<uint8_t>(2 * n), std::vector<uint8_t>(2 * n)};
  for (std::size_t k = 0; k < n; ++k) {
    SetSampleAt(input.cb, k, bits, static_cast<uint16_t>(256 + (k % 65536) % 61 * 57));
    SetSampleAt(input.cr, k, bits, static_cast<uint16_t>(3840 - (k % 65536) % 53 * 61));
  }
  const CorrectionSetting setting = CorrectionSettingFromTracks(77, 7);
  Planes want = input;
  Expected(want, bits, n, setting.angle);
  ThreadedSlices threads(8);
  PlanarCorrection correction(bits, setting, FastestCpuLevel(), true);
  ASSERT_TRUE(correction.has_table_or_memo());
  Planes got = input;
  EXPECT_EQ(correction.CorrectPlanes(got.cb.data(), got.cr.data(), n, threads), 0u);
  EXPECT_TRUE(got.cb == want.cb && got.cr == want.cr);
}

TEST(HostPairMemoTest, ThreadsFillingTheSameEntriesAtOnceCountEachOnce) {
  // What is counted decides when the memo is given back. The threads start
  // together on the same new pairs, so that they miss the same entries and
  // fill them at once.
  constexpr int kThreads = 4;
  constexpr std::size_t kPairs = 65536;
  const DirectStep step(CorrectionSettingFromTracks(-61, 3).angle, FastestCpuLevel());
  std::vector<PIXEL_YC> input(kPairs), want(kPairs);
  for (std::size_t k = 0; k < kPairs; ++k) {
    input[k] = PIXEL_YC{static_cast<int16_t>(k), static_cast<int16_t>(static_cast<int>(k / 256) * 16 - 2048),
                        static_cast<int16_t>(static_cast<int>(k % 256) * 16 - 2048)};
    const ChromaPair r = RotateChroma(input[k].cb, input[k].cr, step.angle());
    want[k] = PIXEL_YC{input[k].y, r.cb, r.cr};
  }
  for (int round = 0; round < 4; ++round) {
    HostPairMemo memo(PlatformSparseMemory());
    ASSERT_TRUE(memo.present());
    std::vector<std::vector<PIXEL_YC>> got(kThreads, input);
    std::vector<std::size_t> filled(kThreads);
    std::atomic<int> ready{0};
    const auto fill = [&](int t) {
      ++ready;
      while (ready.load() < kThreads) {
      }
      filled[t] = memo.RotatePairs(got[t].data(), kPairs, step);
    };
    std::vector<std::thread> others;
    for (int t = 1; t < kThreads; ++t) others.emplace_back(fill, t);
    fill(0);
    for (std::thread& t : others) t.join();
    std::size_t counted = 0;
    for (int t = 0; t < kThreads; ++t) {
      counted += filled[t];
      EXPECT_EQ(std::memcmp(got[t].data(), want.data(), kPairs * sizeof(PIXEL_YC)), 0) << "thread " << t;
    }
    EXPECT_EQ(counted, kPairs) << "round " << round;
  }
}

TEST(HostPixelCorrectionTest, PixelsEqualRotateChromaInAndOutOfTheTableOnThreads) {
  const std::size_t n = 3 * 65536 + 5;
  std::mt19937 random(5);
  std::vector<PIXEL_YC> input(n);
  for (std::size_t k = 0; k < n; ++k) {
    const bool anywhere = random() % 4 == 0;
    const auto component = [&] {
      return static_cast<int16_t>(anywhere ? static_cast<int>(random() % 65536) - 32768
                                           : static_cast<int>(random() % 4097) - 2048);
    };
    input[k] = PIXEL_YC{static_cast<int16_t>(random()), component(), component()};
  }
  input[0] = PIXEL_YC{1, -2048, 2048};
  input[1] = PIXEL_YC{2, 2049, -2049};
  const CorrectionSetting setting = CorrectionSettingFromTracks(150, -7);
  std::vector<PIXEL_YC> want = input;
  for (PIXEL_YC& p : want) {
    const ChromaPair r = RotateChroma(p.cb, p.cr, setting.angle);
    p.cb = r.cb;
    p.cr = r.cr;
  }
  for (CpuLevel level : CpuLevels()) {
    for (const Way& way : kWays) {
      ThreadedSlices threads(way.threads);
      HostPixelCorrection correction(setting, level, way.use_memo,
                                     way.refusing_memory ? RefusingMemory() : PlatformSparseMemory());
      EXPECT_EQ(correction.has_table(), way.use_memo && !way.refusing_memory) << way.name;
      for (const char* pass : {"cold", "warm"}) {
        std::vector<PIXEL_YC> got = input;
        correction.CorrectPixels(got.data(), n, threads);
        EXPECT_EQ(std::memcmp(got.data(), want.data(), n * sizeof(PIXEL_YC)), 0)
            << CpuLevelName(level) << ", " << way.name << ", " << pass;
      }
    }
  }
}

}  // namespace
