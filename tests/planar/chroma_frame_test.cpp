// The layer as hosts hand it frames: strides wider than the rows, interleaved
// chroma, samples in the top bits of their words, a separate output, a
// setting that changes between frames and callers on several threads. Each
// against the same pairs as contiguous planes (held to the per-pair
// definition by planar_correction_test.cpp).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "core/correction_setting.h"
#include "core/cpu_level.h"
#include "planar/planar_correction.h"
#include "tests/planar/planar_planes.h"
#include "tests/common/test_slices.h"

namespace {

// A host's layout of one frame's chroma: `interleaved` puts cb and cr in one
// plane (cr first when `cr_first`, as NV21); each row `padding` bytes wider
// than its samples, with bytes there that must stay as they were.
struct Layout {
  const char* name;
  int bits;
  bool interleaved;
  bool cr_first;
  int shift;
  std::size_t padding;
};

constexpr Layout kLayouts[] = {
    {"I420, padded rows", 8, false, false, 0, 13},
    {"NV12", 8, true, false, 0, 0},
    {"NV21, padded rows", 8, true, true, 0, 6},
    {"I420_10LE, padded rows", 10, false, false, 0, 10},
    {"P010", 10, true, false, 6, 4},
    {"P012", 12, true, false, 4, 0},
    {"Y444_12LE", 12, false, false, 0, 2},
    {"P016, padded rows", 16, true, false, 0, 8},
};

// Samples and their positions in a host's frame.
struct HostFrame {
  std::vector<uint8_t> cb_plane, cr_plane;  // cr_plane unused when interleaved
  ChromaFrame frame;
};

// `noise_below`: bits below a shifted sample that the correction must clear.
HostFrame Lay(const Layout& l, const Planes& planes, std::size_t w, std::size_t h, uint8_t filler,
              bool noise_below = true) {
  const std::size_t bytes = l.bits > 8 ? 2 : 1;
  const std::size_t step = l.interleaved ? 2 * bytes : bytes;
  const std::size_t stride = w * step + l.padding;
  HostFrame f;
  f.cb_plane.assign(stride * h, filler);
  if (!l.interleaved) f.cr_plane.assign(stride * h, filler);
  uint8_t* const cb_base = f.cb_plane.data() + (l.interleaved && l.cr_first ? bytes : 0);
  uint8_t* const cr_base = l.interleaved ? f.cb_plane.data() + (l.cr_first ? 0 : bytes) : f.cr_plane.data();
  f.frame = ChromaFrame{{cb_base, static_cast<std::ptrdiff_t>(stride), step},
                        {cr_base, static_cast<std::ptrdiff_t>(stride), step},
                        w,
                        h,
                        l.shift};
  for (std::size_t j = 0; j < h; ++j) {
    for (std::size_t k = 0; k < w; ++k) {
      for (int c = 0; c < 2; ++c) {
        const uint16_t s = SampleAt(c == 0 ? planes.cb : planes.cr, j * w + k, l.bits);
        uint8_t* at = (c == 0 ? cb_base : cr_base) + j * stride + k * step;
        if (bytes == 1) {
          *at = static_cast<uint8_t>(s);
        } else {
          const uint16_t noise = noise_below && l.shift ? static_cast<uint16_t>((k + j + 1) % (1u << l.shift)) : 0;
          const uint16_t word = static_cast<uint16_t>(s << l.shift | noise);
          std::memcpy(at, &word, 2);
        }
      }
    }
  }
  return f;
}

// Samples below the maximum, so that a shifted word holds them all.
Planes InRange(int bits, std::size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  Planes p{std::vector<uint8_t>(n * (bits > 8 ? 2 : 1)), std::vector<uint8_t>(n * (bits > 8 ? 2 : 1))};
  for (std::size_t k = 0; k < n; ++k) {
    SetSampleAt(p.cb, k, bits, static_cast<uint16_t>(random() % (1u << bits)));
    SetSampleAt(p.cr, k, bits, static_cast<uint16_t>(random() % (1u << bits)));
  }
  return p;
}

TEST(ChromaFrameTest, HostLayoutsInPlaceAndIntoAnotherFrameGiveThePlanesBytes) {
  // Odd sides, and pairs enough for two slices, the second starting inside a
  // row (the layer cuts slices of 65,536 pairs or more).
  const std::size_t w = 67, h = 1999;
  const CorrectionSetting setting = CorrectionSettingFromTracks(47, 3);
  for (const Layout& l : kLayouts) {
    const Planes input = InRange(l.bits, w * h, 7 + l.bits);
    Planes want = input;
    CallingThreadOnly one;
    PlanarCorrection(l.bits, setting, FastestCpuLevel(), true)
        .CorrectPlanes(want.cb.data(), want.cr.data(), w * h, one);
    const HostFrame expected = Lay(l, want, w, h, 0xA5, false);
    for (int threads : {1, 5}) {
      ThreadedSlices runner(threads);
      PlanarCorrection correction(l.bits, setting, FastestCpuLevel(), true);
      // Twice, so that the table (filled on a setting's second frame) serves too.
      for (int pass = 0; pass < 2; ++pass) {
        HostFrame in_place = Lay(l, input, w, h, 0xA5);
        correction.CorrectChroma(in_place.frame, in_place.frame, runner);
        EXPECT_TRUE(in_place.cb_plane == expected.cb_plane && in_place.cr_plane == expected.cr_plane)
            << l.name << ", in place, " << threads << " threads, pass " << pass;
        const HostFrame source = Lay(l, input, w, h, 0x3C);
        // An output frame of other bytes: only its samples are written.
        HostFrame out = Lay(l, input, w, h, 0xA5);
        std::fill(out.cb_plane.begin(), out.cb_plane.end(), 0x5A);
        std::fill(out.cr_plane.begin(), out.cr_plane.end(), 0x5A);
        for (std::size_t j = 0; j < h; ++j) {
          for (std::vector<uint8_t>* plane : {&out.cb_plane, &out.cr_plane}) {
            if (plane->empty()) continue;
            const std::size_t stride = plane->size() / h;
            std::fill(plane->begin() + static_cast<std::ptrdiff_t>(j * stride + stride - l.padding),
                      plane->begin() + static_cast<std::ptrdiff_t>((j + 1) * stride), 0xA5);
          }
        }
        const std::vector<uint8_t> source_cb = source.cb_plane, source_cr = source.cr_plane;
        correction.CorrectChroma(source.frame, out.frame, runner);
        EXPECT_TRUE(out.cb_plane == expected.cb_plane && out.cr_plane == expected.cr_plane)
            << l.name << ", into another frame, " << threads << " threads, pass " << pass;
        EXPECT_TRUE(source.cb_plane == source_cb && source.cr_plane == source_cr) << l.name;
      }
    }
  }
}

TEST(ChromaFrameTest, ASettingChangedBetweenFramesGivesEachFramesOwnBytes) {
  // Tags that come back, as a keyframed angle does; a frame smaller than the
  // 10-bit table and larger than the 8-bit one; the memo of 12 bits begun
  // again at each new tag.
  const int16_t tags[] = {0, 125, 125, -1999, 125, 125, 7};
  for (int bits : {8, 10, 12}) {
    const std::size_t n = 66001;
    const Planes input = MakePlanes(bits, n, 91 + bits);
    ThreadedSlices runner(3);
    PlanarCorrection changing(bits, CorrectionSettingOfTag(tags[0]), FastestCpuLevel(), true);
    for (int16_t tag : tags) {
      changing.SetSetting(CorrectionSettingOfTag(tag));
      EXPECT_EQ(changing.tag(), tag);
      Planes got = input, want = input;
      const uint64_t above = changing.CorrectPlanes(got.cb.data(), got.cr.data(), n, runner);
      EXPECT_EQ(above, Expected(want, bits, n, CorrectionSettingOfTag(tag).angle));
      EXPECT_TRUE(got.cb == want.cb && got.cr == want.cr) << bits << " bits, tag " << tag;
    }
  }
}

TEST(ChromaFrameTest, CallersOnSeveralThreadsAtOnceGiveTheWholeFramesBytes) {
  // Four host threads each correct their own rows of one frame through one
  // object, and change nothing of each other's.
  const int bits = 10;
  const std::size_t w = 320, h = 240;
  const CorrectionSetting setting = CorrectionSettingFromTracks(-12, -5);
  const Planes input = InRange(bits, w * h, 5);
  Planes want = input;
  CallingThreadOnly one;
  PlanarCorrection(bits, setting, FastestCpuLevel(), true).CorrectPlanes(want.cb.data(), want.cr.data(), w * h, one);
  PlanarCorrection shared(bits, setting, FastestCpuLevel(), true);
  for (int frame = 0; frame < 3; ++frame) {
    Planes got = input;
    std::vector<std::thread> callers;
    for (std::size_t t = 0; t < 4; ++t) {
      callers.emplace_back([&, t] {
        CallingThreadOnly own;
        const std::size_t rows = h / 4, bytes = 2 * w * rows * t;
        const ChromaFrame part{{got.cb.data() + bytes, static_cast<std::ptrdiff_t>(2 * w), 2},
                               {got.cr.data() + bytes, static_cast<std::ptrdiff_t>(2 * w), 2},
                               w,
                               rows};
        shared.CorrectChroma(part, part, own);
      });
    }
    for (std::thread& c : callers) c.join();
    EXPECT_TRUE(got.cb == want.cb && got.cr == want.cr) << "frame " << frame;
  }
}

}  // namespace
