// The project's own RGBA path, for checking what the hosts give: applies the
// RGBA layer's correction to raw RGBA frames, exactly as the plug-ins do, at
// the CPU level QUENLOR_CPU names (the fastest where it is unset), as they do.
//   rgba_correct TAG WIDTH HEIGHT IN OUT
// TAG is the setting in tenths of a degree (125 is 12.5 degrees).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/cpu_level.h"
#include "rgba/rgba_correction.h"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: rgba_correct TAG WIDTH HEIGHT IN OUT\n");
    return 2;
  }
  const long tag = std::strtol(argv[1], nullptr, 10);
  const long width = std::strtol(argv[2], nullptr, 10);
  const long height = std::strtol(argv[3], nullptr, 10);
  std::string error;
  const std::optional<CpuLevel> level = ParseCpuLevel(std::getenv("QUENLOR_CPU"), &error);
  if (!level) {
    std::fprintf(stderr, "rgba_correct: QUENLOR_CPU=%s\n", error.c_str());
    return 2;
  }
  if (width < 1 || height < 1 || width > RgbaCorrection::kMaxSide || height > RgbaCorrection::kMaxSide ||
      tag < -32768 || tag > 32767) {
    std::fprintf(stderr, "rgba_correct: bad tag or size %s %sx%s\n", argv[1], argv[2], argv[3]);
    return 2;
  }
  RgbaCorrection correction(*level);
  correction.SetTag(static_cast<int16_t>(tag));
  FILE* in = std::fopen(argv[4], "rb");
  FILE* out = std::fopen(argv[5], "wb");
  if (in == nullptr || out == nullptr) {
    std::fprintf(stderr, "rgba_correct: cannot open %s\n", in == nullptr ? argv[4] : argv[5]);
    return 1;
  }
  std::vector<uint8_t> frame(static_cast<size_t>(width) * height * 4);
  long frames = 0;
  size_t got;
  while ((got = std::fread(frame.data(), 1, frame.size(), in)) == frame.size()) {
    correction.CorrectFrame(frame.data(), frame.data(), width, height);
    if (std::fwrite(frame.data(), 1, frame.size(), out) != frame.size()) {
      std::fprintf(stderr, "rgba_correct: cannot write %s\n", argv[5]);
      return 1;
    }
    ++frames;
  }
  if (got != 0 || frames == 0) {
    std::fprintf(stderr, "rgba_correct: %s: %zu bytes after %ld whole frames of %ldx%ld\n", argv[4], got, frames, width,
                 height);
    return 1;
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
