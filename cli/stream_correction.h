#pragma once

#include <cstdint>
#include <cstdio>

#include <vector>

#include "cli/keyframes.h"
#include "cli/named_stream.h"
#include "cli/options.h"
#include "cli/y4m.h"

#include "core/correction_setting.h"
#include "core/cpu_level.h"

class Progress;

struct CorrectionRun {
  CorrectionSetting setting{0, 0.0f};
  // When given, each frame's angle instead of the setting's.
  std::vector<Keyframe> keyframes;
  CpuLevel cpu_level = CpuLevel::kReference;
  // The planar layer's table or memo, or --raw-yc's host pairs' memo, where
  // it pays (memo_choice.h, host_pair_memo.h); without one, every pair takes
  // the direct step.
  bool use_memo = true;
  // Threads each frame is shared out over (at most kMaxThreads).
  int threads = 1;
  Progress* progress = nullptr;
  bool keep_partial = false;  // on a cut input, every frame before the cut is written
  std::size_t max_frame_bytes = kDefaultMaxFrameBytes;
};

// What a whole stream came to.
struct CorrectedStream {
  uint64_t frames = 0;
  uint64_t samples_above_maximum = 0;  // chroma samples read as the depth's maximum
  uint16_t maximum = 0;                // that maximum (Y4M streams)
  int bits = 0;
};

// Both correct every frame with the run's setting, frame by frame; bad
// input and failed reads or writes throw DataError naming the stream, the
// frame and the system's reason.

// A YUV4MPEG2 stream: headers and luma as they are, each chroma pair mapped to
// the host's chroma, corrected and mapped back.
CorrectedStream CorrectY4mStream(const NamedStream& in, const NamedStream& out, const CorrectionRun& run);

// Consecutive frames of w x h host pixels, corrected as the filter would.
CorrectedStream CorrectRawYcStream(const NamedStream& in, const NamedStream& out, RawYcSize size,
                                   const CorrectionRun& run);
