#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/pixel_yc.h"

inline constexpr int32_t kBenchWidth = 1920;
inline constexpr int32_t kBenchHeight = 1080;

// One 1920x1080 frame in the host's pixels.
struct YcFrame {
  std::string name;
  std::vector<PIXEL_YC> pixels;
};

// The same photograph as ffmpeg's yuv444p10 planes.
struct Yuv444p10Frame {
  std::string name;
  std::vector<uint16_t> y, u, v;
};

// From an rgb24 frame (1920x1080 unless said otherwise): through 8-bit BT.601 video-range YCbCr, as an
// 8-bit source gives (16..235 to 0..4096, 16..240 to -2048..2048).
YcFrame PhotoFrom8BitYcbcr(const std::string& name, const std::vector<uint8_t>& rgb);
// The same photograph converted from RGB at full precision: many more pairs.
YcFrame PhotoAtFullPrecision(const std::string& name, const std::vector<uint8_t>& rgb);
Yuv444p10Frame PhotoAs10Bit(const std::string& name, const std::vector<uint8_t>& rgb);
// Every pixel a different in-range pair, in random order.
YcFrame EveryPixelADifferentPair(std::size_t pixels = std::size_t{kBenchWidth} * kBenchHeight);
// The photograph with grain: cb and cr each moved by a fixed pattern of noise,
// scaled until the frame holds about `pairs` distinct pairs, all in the table's
// range. High-entropy footage (film grain, sensor noise, 10- and 12-bit
// sources) looks like this to the table.
YcFrame PhotoWithGrain(const std::string& name, const YcFrame& photo, std::size_t pairs);
// The frame as RGBA8888 bytes, alpha 255.
std::vector<uint8_t> RgbaOf(const std::vector<uint8_t>& rgb);

// Reads NAME.rgb files of 1920x1080x3 bytes; throws on a short file.
std::vector<uint8_t> ReadRgbFile(const std::string& path);

// How many different (cb, cr) pairs a frame holds.
std::size_t DistinctPairs(const YcFrame& frame);
