#pragma once

// Chroma planes for the planar layer's cases, and what the per-pair
// definition makes of them.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "planar/chroma_mapping.h"
#include "core/chroma_rotation.h"
#include "core/correction_setting.h"
#include "tests/common/correction_ways.h"
#include "core/cpu_level.h"
#include "planar/planar_correction.h"
#include "core/platform/table_memory.h"
#include "tests/common/test_slices.h"

struct Planes {
  std::vector<uint8_t> cb, cr;
};

inline uint16_t SampleAt(const std::vector<uint8_t>& plane, std::size_t k, int bits) {
  if (bits == 8) return plane[k];
  return static_cast<uint16_t>(plane[2 * k] | plane[2 * k + 1] << 8);
}

inline void SetSampleAt(std::vector<uint8_t>& plane, std::size_t k, int bits, uint16_t value) {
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
inline Planes MakePlanes(int bits, std::size_t n, uint32_t seed) {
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
inline uint64_t Expected(Planes& planes, int bits, std::size_t n, float angle) {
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

// Every way of correcting (kWays) at one depth and CPU level, cold and warm,
// against the per-pair definition.
inline void ExpectEveryWayGivesThePerPairOutput(int bits, CpuLevel level) {
  const std::size_t n = 5 * 65536 + 77;  // enough for five slices, and a ragged end
  const CorrectionSetting setting = CorrectionSettingFromTracks(-33, -3);
  // The definition's planes, worked out once a depth for every level.
  struct Depth {
    Planes input, want;
    uint64_t want_above;
  };
  static std::map<int, Depth> depths;
  auto found = depths.find(bits);
  if (found == depths.end()) {
    Depth depth{MakePlanes(bits, n, 1000 + bits), {}, 0};
    depth.want = depth.input;
    depth.want_above = Expected(depth.want, bits, n, setting.angle);
    found = depths.emplace(bits, std::move(depth)).first;
  }
  const Planes& input = found->second.input;
  const Planes& want = found->second.want;
  const uint64_t want_above = found->second.want_above;
  if (bits > 8 && bits < 16) {
    EXPECT_GT(want_above, 0u) << "the fixture must hold samples above the maximum";
  }
  const int held_before = g_blocks_held;
  for (const Way& way : kWays) {
    ThreadedSlices threads(way.threads);
    const int held = g_blocks_held;
    PlanarCorrection correction(bits, setting, level, way.use_memo, MemoryOf(way));
    EXPECT_EQ(g_blocks_held - held, way.use_memo && !way.refusing_memory ? 1 : 0) << way.name << ": its table or memo";
    for (const char* pass : {"cold", "warm"}) {
      Planes got = input;
      const uint64_t above = correction.CorrectPlanes(got.cb.data(), got.cr.data(), n, threads);
      EXPECT_EQ(above, want_above) << way.name << ", " << pass;
      EXPECT_TRUE(got.cb == want.cb && got.cr == want.cr)
          << bits << " bits, " << CpuLevelName(level) << ", " << way.name << ", " << pass;
    }
  }
  EXPECT_EQ(g_blocks_held, held_before) << "every table and memo given back";
}
