#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_data.h"

// How far ahead the slot-read floor asks for its slots.
inline constexpr int32_t kFloorReadAhead = 64;

// One thing to time: `run` is timed, `before_each` restores its input untimed.
struct BenchCase {
  std::string name;  // path/data, e.g. "warm table/Kleiber/8-bit"
  int64_t pixels;    // per run, for ns per pixel; 0 where it makes no sense
  std::function<void()> setup;
  std::function<void()> before_each;
  std::function<void()> run;
};

struct BenchInputs {
  std::vector<YcFrame> photos_8bit;
  std::vector<YcFrame> photos_full;
  std::vector<Yuv444p10Frame> photos_10bit;
  YcFrame worst_case;
  std::vector<YcFrame> grain;  // one photograph with grain of about 200K and 500K distinct pairs
  std::string rgba_name;       // that photograph as RGBA8888, for the RGBA layer's cases
  std::vector<uint8_t> rgba;
};

// Every case, in the order the report reads them. Frames are worked on in
// copies that before_each restores.
std::vector<BenchCase> MakeBenchCases(const BenchInputs& inputs);

// Loads every NAME.rgb of the folder (sorted) and makes the frames.
BenchInputs LoadBenchInputs(const std::string& folder);
