// The project's own RGBA path, for checking what the hosts give: applies the
// binding's correction to raw RGBA frames, exactly as the plug-in does.
//   rgba_reference ANGLE WIDTH HEIGHT IN OUT
// ANGLE is the frei0r parameter value (0.53125 is 12.5 degrees).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "angle_parameter.h"
#include "direct_step.h"
#include "rgba_correction.h"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: rgba_reference ANGLE WIDTH HEIGHT IN OUT\n");
    return 2;
  }
  const double angle = std::strtod(argv[1], nullptr);
  const long width = std::strtol(argv[2], nullptr, 10);
  const long height = std::strtol(argv[3], nullptr, 10);
  std::string error;
  const DirectStepKernel* kernel = DirectStepFromEnvironment(&error);
  if (kernel == nullptr) {
    std::fprintf(stderr, "rgba_reference: %s\n", error.c_str());
    return 2;
  }
  std::unique_ptr<RgbaCorrection> correction = RgbaCorrection::Create(width, *kernel);
  if (!correction || height < 1) {
    std::fprintf(stderr, "rgba_reference: bad size %sx%s\n", argv[2], argv[3]);
    return 2;
  }
  correction->SetTag(TagOfAngleParameter(angle));
  FILE* in = std::fopen(argv[4], "rb");
  FILE* out = std::fopen(argv[5], "wb");
  if (in == nullptr || out == nullptr) {
    std::fprintf(stderr, "rgba_reference: cannot open %s\n", in == nullptr ? argv[4] : argv[5]);
    return 1;
  }
  std::vector<uint8_t> frame(static_cast<size_t>(width) * height * 4);
  long frames = 0;
  size_t got;
  while ((got = std::fread(frame.data(), 1, frame.size(), in)) == frame.size()) {
    correction->CorrectFrame(frame.data(), frame.data(), height);
    if (std::fwrite(frame.data(), 1, frame.size(), out) != frame.size()) {
      std::fprintf(stderr, "rgba_reference: cannot write %s\n", argv[5]);
      return 1;
    }
    ++frames;
  }
  if (got != 0 || frames == 0) {
    std::fprintf(stderr, "rgba_reference: %s: %zu bytes after %ld whole frames of %ldx%ld\n", argv[4], got, frames,
                 width, height);
    return 1;
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
