#pragma once

// Frames for the RGBA correction's tests, and what the definition makes of them.
#include <algorithm>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "core/chroma_rotation.h"
#include "core/correction_setting.h"
#include "rgba/rgba_yc.h"

namespace rgba_frames {

// The whole path by its definitions, one pixel at a time; RotateChroma takes
// some 0.8 us a pixel, so every colour is shared out over the cores.
inline std::vector<uint8_t> Definition(const std::vector<uint8_t>& rgba, int16_t tag) {
  const float angle = CorrectionSettingOfTag(tag).angle;
  std::vector<uint8_t> out(rgba.size());
  const size_t pixels = rgba.size() / 4;
  const auto run = [&](size_t first, size_t end) {
    for (size_t p = 4 * first; p < 4 * end; p += 4) {
      PIXEL_YC yc = YcOfRgb(Rgb{rgba[p], rgba[p + 1], rgba[p + 2]});
      const ChromaPair turned = RotateChroma(yc.cb, yc.cr, angle);
      yc.cb = turned.cb;
      yc.cr = turned.cr;
      const Rgb back = RgbOfYc(yc);
      out[p] = back.r;
      out[p + 1] = back.g;
      out[p + 2] = back.b;
      out[p + 3] = rgba[p + 3];
    }
  };
  const size_t threads = pixels < (1u << 20) ? 1 : std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 16);
  std::vector<std::thread> team;
  for (size_t t = 1; t < threads; ++t) team.emplace_back(run, pixels * t / threads, pixels * (t + 1) / threads);
  run(0, pixels / threads);
  for (std::thread& thread : team) thread.join();
  return out;
}

inline std::vector<uint8_t> RandomFrame(int32_t w, int32_t h, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  // Runs of a few colours, as pictures have, so that a row meets colours again.
  uint32_t colour = 0;
  for (size_t p = 0; p < rgba.size(); p += 4) {
    if (random() % 4 == 0) colour = random();
    rgba[p] = static_cast<uint8_t>(colour);
    rgba[p + 1] = static_cast<uint8_t>(colour >> 8);
    rgba[p + 2] = static_cast<uint8_t>(colour >> 16);
    rgba[p + 3] = static_cast<uint8_t>(random());
  }
  return rgba;
}

// Every pixel a colour of its own, as noise has.
inline std::vector<uint8_t> RandomNoise(int32_t pixels, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> rgba(static_cast<size_t>(pixels) * 4);
  for (uint8_t& byte : rgba) byte = static_cast<uint8_t>(random());
  return rgba;
}

inline int64_t DifferingBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  int64_t n = 0;
  for (size_t k = 0; k < a.size(); ++k) n += a[k] != b[k];
  return n;
}

}  // namespace rgba_frames
