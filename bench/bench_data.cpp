/*
 * Makes the frames the benchmarks run on. Photographs go from rgb24 through one BT.601 conversion
 * in doubles, and their makers differ in where and to what scale they round, which decides how
 * many distinct (cb, cr) pairs come out. The synthetic frames set that number directly, by
 * enumerating pairs or by adding noise. Random engines have fixed seeds, so a build gets the same
 * frames on each run.
 */
#include "bench/bench_data.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numeric>
#include <random>
#include <stdexcept>

namespace {

struct Ycbcr {
  double y, cb, cr;  // 8-bit units, unrounded: 16..235, 16..240
};

// The luma weights add up to 219 and each chroma row to 0, so white gives y = 235 and a grey gives
// cb = cr = 128, up to floating-point error.
Ycbcr Bt601(const uint8_t* rgb) {
  const double r = rgb[0] / 255.0, g = rgb[1] / 255.0, b = rgb[2] / 255.0;
  return Ycbcr{16.0 + 65.481 * r + 128.553 * g + 24.966 * b, 128.0 - 37.797 * r - 74.203 * g + 112.0 * b,
               128.0 + 112.0 * r - 93.786 * g - 18.214 * b};
}

// One 8-bit luma step becomes 4096 / 219, about 18.7 units, and one chroma step about 18.3, so
// input already rounded to 8 bits lands on few of the possible values.
int16_t LumaToYc(double y8) { return static_cast<int16_t>(std::lround((y8 - 16.0) * 4096.0 / 219.0)); }
int16_t ChromaToYc(double c8) { return static_cast<int16_t>(std::lround((c8 - 128.0) * 2048.0 / 112.0)); }

template <class Convert>
YcFrame FromRgb(const std::string& name, const std::vector<uint8_t>& rgb, Convert convert) {
  YcFrame frame{name, std::vector<PIXEL_YC>(rgb.size() / 3)};
  for (size_t k = 0; k < frame.pixels.size(); ++k) frame.pixels[k] = convert(Bt601(&rgb[3 * k]));
  return frame;
}

}  // namespace

YcFrame PhotoFrom8BitYcbcr(const std::string& name, const std::vector<uint8_t>& rgb) {
  return FromRgb(name + "/8-bit", rgb, [](Ycbcr c) {
    // Rounding before scaling is what makes pixels share pairs: cb 130.4 becomes 130 and then 37,
    // where full precision gives 44.
    return PIXEL_YC{LumaToYc(std::round(c.y)), ChromaToYc(std::round(c.cb)), ChromaToYc(std::round(c.cr))};
  });
}

YcFrame PhotoAtFullPrecision(const std::string& name, const std::vector<uint8_t>& rgb) {
  return FromRgb(name + "/full", rgb, [](Ycbcr c) {
    return PIXEL_YC{LumaToYc(c.y), ChromaToYc(c.cb), ChromaToYc(c.cr)};
  });
}

Yuv444p10Frame PhotoAs10Bit(const std::string& name, const std::vector<uint8_t>& rgb) {
  // The size comes from the constants, not from rgb, so rgb must hold at least 1920 * 1080 * 3
  // bytes.
  const size_t n = static_cast<size_t>(kBenchWidth) * kBenchHeight;
  Yuv444p10Frame frame{name, std::vector<uint16_t>(n), std::vector<uint16_t>(n), std::vector<uint16_t>(n)};
  for (size_t k = 0; k < n; ++k) {
    const Ycbcr c = Bt601(&rgb[3 * k]);
    // A 10-bit code is four times the 8-bit one, so luma 16..235 becomes 64..940.
    frame.y[k] = static_cast<uint16_t>(std::lround(c.y * 4.0));
    frame.u[k] = static_cast<uint16_t>(std::lround(c.cb * 4.0));
    frame.v[k] = static_cast<uint16_t>(std::lround(c.cr * 4.0));
  }
  return frame;
}

YcFrame EveryPixelADifferentPair(std::size_t pixels) {
  std::vector<int32_t> pairs(4096 * 4096);
  std::iota(pairs.begin(), pairs.end(), 0);
  std::mt19937 random(1080);
  std::shuffle(pairs.begin(), pairs.end(), random);
  // There are only 4096 * 4096 different pairs, so a larger request gives a smaller frame rather
  // than repeats.
  YcFrame frame{"worst case", std::vector<PIXEL_YC>(std::min(pixels, pairs.size()))};
  for (size_t k = 0; k < frame.pixels.size(); ++k) {
    // The shuffled number splits into two base-4096 digits: 4097 gives cb = 1 - 2048 and cr = 1 -
    // 2048. Luma is constant, so only chroma varies.
    frame.pixels[k] =
        PIXEL_YC{2048, static_cast<int16_t>(pairs[k] / 4096 - 2048), static_cast<int16_t>(pairs[k] % 4096 - 2048)};
  }
  return frame;
}

namespace {

// Distinct in-range pairs, counted on a bitmap of the table's 4096 x 4096 slots.
std::size_t DistinctInRangePairs(const std::vector<PIXEL_YC>& pixels) {
  std::vector<uint64_t> seen(4096 * 4096 / 64, 0);
  std::size_t count = 0;
  for (const PIXEL_YC& p : pixels) {
    // Both components must lie in -2048..2047, or the index leaves the bitmap. For cb = -2047, cr
    // = -2046 it is 4096 + 2 = 4098, which is bit 2 of word 64.
    const uint32_t index = static_cast<uint32_t>(p.cb + 2048) * 4096 + static_cast<uint32_t>(p.cr + 2048);
    const uint64_t bit = uint64_t{1} << (index % 64);
    count += (seen[index / 64] & bit) == 0;
    seen[index / 64] |= bit;
  }
  return count;
}

// The upper end is 2047 although converted chroma can reach 2048, because a component plus 2048
// has to stay below 4096.
int16_t InRange(double v) { return static_cast<int16_t>(std::clamp<long>(std::lround(v), -2048, 2047)); }

}  // namespace

YcFrame PhotoWithGrain(const std::string& name, const YcFrame& photo, std::size_t pairs) {
  // One pattern of noise in -1..1 per component; only its strength is searched.
  std::mt19937 random(200);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::vector<double> noise(2 * photo.pixels.size());
  for (double& n : noise) n = unit(random);
  YcFrame frame{name, photo.pixels};
  // Starts from the untouched photo each time, so strengths do not add up between calls; luma
  // keeps the photo's values.
  auto apply = [&](double strength) {
    for (std::size_t k = 0; k < photo.pixels.size(); ++k) {
      frame.pixels[k].cb = InRange(photo.pixels[k].cb + strength * noise[2 * k]);
      frame.pixels[k].cr = InRange(photo.pixels[k].cr + strength * noise[2 * k + 1]);
    }
  };
  // Bisection on the strength, taking the pair count to grow with it. Thirty halvings narrow 2048
  // to about 0.000002. high moves only to strengths that reached the wanted count, so it stays at
  // 2048 if none did.
  double low = 0.0, high = 2048.0;
  for (int step = 0; step < 30; ++step) {
    const double middle = (low + high) / 2;
    apply(middle);
    (DistinctInRangePairs(frame.pixels) < pairs ? low : high) = middle;
  }
  // The frame still holds the last strength tried, which may have fallen short, so the result is
  // made again from high.
  apply(high);
  return frame;
}

std::vector<uint8_t> RgbaOf(const std::vector<uint8_t>& rgb) {
  std::vector<uint8_t> rgba(rgb.size() / 3 * 4);
  for (std::size_t k = 0; k < rgb.size() / 3; ++k) {
    rgba[4 * k] = rgb[3 * k];
    rgba[4 * k + 1] = rgb[3 * k + 1];
    rgba[4 * k + 2] = rgb[3 * k + 2];
    rgba[4 * k + 3] = 255;
  }
  return rgba;
}

std::vector<uint8_t> ReadRgbFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as empty and so fails the size check, as does one that is
  // too long.
  std::vector<uint8_t> rgb((std::istreambuf_iterator<char>(in)), {});
  if (rgb.size() != static_cast<size_t>(kBenchWidth) * kBenchHeight * 3) {
    throw std::runtime_error(path + " is not a 1920x1080 rgb24 frame");
  }
  return rgb;
}

std::size_t DistinctPairs(const YcFrame& frame) {
  std::vector<uint32_t> keys;
  keys.reserve(frame.pixels.size());
  for (const PIXEL_YC& p : frame.pixels) {
    // Going through uint16_t keeps the sign bits of a negative cr out of the upper half: cb = 1,
    // cr = -1 gives 0x0001FFFF. This holds for the whole int16_t range, unlike the bitmap count.
    keys.push_back(static_cast<uint32_t>(static_cast<uint16_t>(p.cb)) << 16 | static_cast<uint16_t>(p.cr));
  }
  std::sort(keys.begin(), keys.end());
  return static_cast<size_t>(std::unique(keys.begin(), keys.end()) - keys.begin());
}
