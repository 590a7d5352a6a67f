#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/keyframes.h"

struct RawYcSize {
  int32_t w;
  int32_t h;
};

// The most threads --threads may ask for.
inline constexpr int kMaxThreads = 256;

struct Options {
  int16_t tag = 0;                  // the angle in tenths of a degree, as the filter's setting holds it
  std::vector<Keyframe> keyframes;  // when given, the angle of each frame instead of tag
  std::optional<RawYcSize> raw_yc;
  bool no_memo = false;
  int32_t threads = 0;  // 0: the CPUs the process may use; at most kMaxThreads
  bool quiet = false;
  bool keep_partial = false;  // a truncated input's whole frames are kept (the run still fails)
  std::string codec;          // media files: the encoder; empty: the input's codec's
  std::string codec_options;  // media files: "k=v:k=v" for the encoder
  int32_t stream = -1;        // media files: the video stream's index; -1: the first
  std::string input;
  std::string output;
};

// What the command line asks for: a run, help, the version, or a usage error.
struct ParsedCommandLine {
  enum class Kind { kRun, kHelp, kVersion, kUsageError } kind = Kind::kRun;
  Options options;
  std::string error;  // for kUsageError: what was typed, as it was (escaped where it is shown)
};

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

extern const char kUsage[];
