// What the sample mapping keeps at each depth, through the whole planar
// correction: --angle 0 gives every sample back, and a turn followed by its
// inverse comes back within one code, wherever the definition's integer
// radius and truncation allow it (docs/rounding.md, "Samples at each depth").
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "planar/chroma_mapping.h"
#include "core/correction_setting.h"
#include "core/cpu_level.h"
#include "planar/planar_correction.h"
#include "tests/planar/planar_planes.h"
#include "tests/common/test_slices.h"

namespace {

// Every pair at 8 and 10 bits; from 12 bits every cb code against cr codes
// spread over the range (its ends and centre among them), and the other way
// round.
Planes PairsAt(int bits) {
  const uint32_t codes = 1u << bits;
  std::vector<std::pair<uint16_t, uint16_t>> pairs;
  if (bits <= 10) {
    for (uint32_t b = 0; b < codes; ++b)
      for (uint32_t r = 0; r < codes; ++r) pairs.emplace_back(b, r);
  } else {
    std::mt19937 random(static_cast<uint32_t>(bits));
    std::vector<uint16_t> spread = {0,
                                    1,
                                    static_cast<uint16_t>(codes / 2 - 1),
                                    static_cast<uint16_t>(codes / 2),
                                    static_cast<uint16_t>(codes / 2 + 1),
                                    static_cast<uint16_t>(codes - 1)};
    while (spread.size() < 40) spread.push_back(static_cast<uint16_t>(random() % codes));
    for (uint32_t b = 0; b < codes; ++b) {
      for (const uint16_t r : spread) {
        pairs.emplace_back(b, r);
        pairs.emplace_back(r, b);
      }
    }
  }
  Planes planes{std::vector<uint8_t>(pairs.size() * (bits > 8 ? 2 : 1)),
                std::vector<uint8_t>(pairs.size() * (bits > 8 ? 2 : 1))};
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    SetSampleAt(planes.cb, k, bits, pairs[k].first);
    SetSampleAt(planes.cr, k, bits, pairs[k].second);
  }
  return planes;
}

Planes Corrected(Planes planes, int bits, int16_t tag) {
  ThreadedSlices threads(4);
  PlanarCorrection correction(bits, CorrectionSettingOfTag(tag), FastestCpuLevel(), true);
  const std::size_t n = planes.cb.size() / (bits > 8 ? 2 : 1);
  correction.CorrectPlanes(planes.cb.data(), planes.cr.data(), n, threads);
  return planes;
}

struct Moved {
  std::size_t samples = 0;
  int most = 0;  // codes
};

// How many samples differ and by how much; with inside_only, only of the
// pairs that every turn keeps within the codes (no nearer the centre than
// the nearest end of the range: 127 codes at 8 bits), which holds every
// colour of the RGB gamut (at most 113.5 codes at 8 bits, pure blue).
Moved Compare(const Planes& a, const Planes& b, int bits, bool inside_only) {
  Moved moved;
  const std::size_t n = a.cb.size() / (bits > 8 ? 2 : 1);
  const int64_t centre = int64_t{1} << (bits - 1);
  for (std::size_t k = 0; k < n; ++k) {
    const int64_t db = SampleAt(a.cb, k, bits) - centre, dr = SampleAt(a.cr, k, bits) - centre;
    if (inside_only && db * db + dr * dr > (centre - 1) * (centre - 1)) continue;
    for (const auto& [x, y] : {std::pair{SampleAt(a.cb, k, bits), SampleAt(b.cb, k, bits)},
                               std::pair{SampleAt(a.cr, k, bits), SampleAt(b.cr, k, bits)}}) {
      const int d = std::abs(int{x} - int{y});
      moved.samples += d != 0;
      moved.most = std::max(moved.most, d);
    }
  }
  return moved;
}

struct DepthCase {
  int bits;
  int angle_zero_most;  // codes any sample moves at angle 0
  int turn_back_most;   // codes a sample of the gamut's circle moves after a turn and its inverse
};

void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.bits << " bits"; }

class DepthPrecisionTest : public testing::TestWithParam<DepthCase> {};

// Up to 14 bits a code is at least 4 units of the pair the direct step turns
// (4.57 at 10 bits), and at angle 0 the definition moves a pair by at most 2
// units toward the centre (the radius taken whole, u and v truncated; its
// 360-degree correction of 2 * 3.141592 turns by 1.3e-6 rad, 0.06 units at
// the edge): every code comes back. At 15 bits a code is 2 units, at 16 one.
TEST_P(DepthPrecisionTest, AngleZeroAndATurnAndItsInverse) {
  const DepthCase& c = GetParam();
  const Planes in = PairsAt(c.bits);
  const Moved zero = Compare(in, Corrected(in, c.bits, 0), c.bits, false);
  EXPECT_EQ(zero.most, c.angle_zero_most);
  if (c.angle_zero_most == 0) EXPECT_EQ(zero.samples, 0u);
  for (const int16_t tag : {1, 125, -1234, 450, 2000}) {
    const Moved back =
        Compare(in, Corrected(Corrected(in, c.bits, tag), c.bits, static_cast<int16_t>(-tag)), c.bits, true);
    EXPECT_LE(back.most, c.turn_back_most) << "tag " << tag;
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, DepthPrecisionTest,
                         testing::Values(DepthCase{8, 0, 1}, DepthCase{9, 0, 1}, DepthCase{10, 0, 1},
                                         DepthCase{11, 0, 1}, DepthCase{12, 0, 1}, DepthCase{13, 0, 1},
                                         DepthCase{14, 0, 1}, DepthCase{15, 1, 2}, DepthCase{16, 2, 4}),
                         [](const testing::TestParamInfo<DepthCase>& info) {
                           return std::to_string(info.param.bits) + "bits";
                         });

}  // namespace
