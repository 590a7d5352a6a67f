// The direct step alone, every CPU level, on 1080p frames at several settings,
// against the frame's memory floor (one copy of the frame). Prints one line a
// case: "direct LEVEL FRAME TAG MS" and "floor FRAME MS", the fastest of the
// repetitions; then the RGBA layer's whole path on the photographs as RGBA,
// which at SSE2 and AVX2 runs the same single-precision turn in its one pass,
// "rgba LEVEL FRAME TAG MS" for every level above the reference. scripts/bench-direct-step.sh runs an older build's
// copy of this program in the same rounds and prints the ratios.
//
// Built against an older core, where the direct step took the angle with
// each call, with -DQUENLOR_TIMING_ANGLE_PER_CALL.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_data.h"
#include "core/correction_setting.h"
#include "core/cpu_level.h"
#include "core/direct_step.h"
#if !defined(QUENLOR_TIMING_ANGLE_PER_CALL)
#include "rgba/rgba_correction.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

// Colour bars over a ramp, the kind of frame a test pattern is: few pairs,
// long runs of one pair.
YcFrame Pattern() {
  YcFrame frame{"pattern", std::vector<PIXEL_YC>(std::size_t{kBenchWidth} * kBenchHeight)};
  const int16_t bars[8][2] = {{0, 0},      {-1344, 224}, {448, -1440}, {-896, -1216},
                              {896, 1216}, {-448, 1440}, {1344, -224}, {0, 0}};
  for (int32_t i = 0; i < kBenchHeight; ++i) {
    for (int32_t j = 0; j < kBenchWidth; ++j) {
      PIXEL_YC& p = frame.pixels[std::size_t{static_cast<uint32_t>(i)} * kBenchWidth + j];
      if (i < kBenchHeight * 3 / 4) {
        const int bar = j * 8 / kBenchWidth;
        p = PIXEL_YC{2048, bars[bar][0], bars[bar][1]};
      } else {
        p = PIXEL_YC{2048, static_cast<int16_t>(j * 4096 / kBenchWidth - 2048), static_cast<int16_t>(i - 1024)};
      }
    }
  }
  return frame;
}

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DATA_DIR [REPETITIONS] [TAG...]\n", argv[0]);
    return 2;
  }
  const int repetitions = argc > 2 ? std::atoi(argv[2]) : 5;
  std::vector<int16_t> tags;
  for (int k = 3; k < argc; ++k) tags.push_back(static_cast<int16_t>(std::atoi(argv[k])));
  if (tags.empty()) tags = {125, -1234, 0, 900, 1800, -1800};

  std::vector<YcFrame> frames;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
    if (entry.path().extension() == ".rgb") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<std::vector<uint8_t>> photos;
  for (const auto& file : files) {
    photos.push_back(ReadRgbFile(file.string()));
    frames.push_back(PhotoFrom8BitYcbcr(file.stem().string(), photos.back()));
  }
  frames.push_back(Pattern());
  frames.push_back(EveryPixelADifferentPair());

  std::vector<PIXEL_YC> work;
  for (const YcFrame& frame : frames) {
    const auto n = static_cast<int32_t>(frame.pixels.size());
    work = frame.pixels;
    double floor = 1e30;
    for (int rep = 0; rep < repetitions; ++rep) {
      const auto start = Clock::now();
      std::memcpy(work.data(), frame.pixels.data(), frame.pixels.size() * sizeof(PIXEL_YC));
      floor = std::min(floor, Milliseconds(Clock::now() - start));
    }
    std::printf("floor %s %.4f\n", frame.name.c_str(), floor);
    for (int16_t tag : tags) {
      const float angle = CorrectionSettingOfTag(tag).angle;
      for (CpuLevel level : CpuLevels()) {
#if defined(QUENLOR_TIMING_ANGLE_PER_CALL)
        const RotatePixelsFn form = DirectStepFor(level);
        auto step = [&] { form(work.data(), n, angle); };
#else
        const DirectStep direct(angle, level);
        auto step = [&] { direct(work.data(), n); };
#endif
        // The plain form of the older build is the slowest by far: fewer rounds.
        const int reps = level == CpuLevel::kReference ? std::min(repetitions, 2) : repetitions;
        double best = 1e30;
        for (int rep = 0; rep < reps; ++rep) {
          std::memcpy(work.data(), frame.pixels.data(), frame.pixels.size() * sizeof(PIXEL_YC));
          const auto start = Clock::now();
          step();
          best = std::min(best, Milliseconds(Clock::now() - start));
        }
        std::printf("direct %s %s %d %.4f\n", CpuLevelName(level), frame.name.c_str(), tag, best);
        std::fflush(stdout);
      }
    }
  }
#if !defined(QUENLOR_TIMING_ANGLE_PER_CALL)
  std::vector<uint8_t> out(std::size_t{4} * kBenchWidth * kBenchHeight);
  for (std::size_t k = 0; k < photos.size(); ++k) {
    const std::vector<uint8_t> rgba = RgbaOf(photos[k]);
    for (int16_t tag : tags) {
      for (CpuLevel level : CpuLevels().subspan(1)) {
        RgbaCorrection correction(level);
        correction.SetTag(tag);
        double best = 1e30;
        for (int rep = 0; rep < repetitions; ++rep) {
          const auto start = Clock::now();
          correction.CorrectFrame(rgba.data(), out.data(), kBenchWidth, kBenchHeight);
          best = std::min(best, Milliseconds(Clock::now() - start));
        }
        std::printf("rgba %s %s %d %.4f\n", CpuLevelName(level), files[k].stem().string().c_str(), tag, best);
        std::fflush(stdout);
      }
    }
  }
#endif
  return 0;
}
