#pragma once

#include <cstdint>
#include <cstdio>

#include "named_stream.h"
#include "options.h"
#include "y4m.h"

class ChromaRotator;
class Progress;

struct CorrectionRun {
  // The correction: its setting, and its memo table once made.
  ChromaRotator* rotator = nullptr;
  // As the editor does, the table is asked for before every frame while absent.
  bool use_cache = true;
  // Threads an 8- to 10-bit stream's frames are shared out over (at most kMaxThreads).
  int threads = 1;
  Progress* progress = nullptr;
  std::size_t max_frame_bytes = kDefaultMaxFrameBytes;
};

// What a whole stream came to.
struct CorrectedStream {
  uint64_t frames = 0;
  uint64_t samples_above_maximum = 0;  // chroma samples read as the depth's maximum
  uint16_t maximum = 0;                // that maximum (Y4M streams)
  int bits = 0;
};

// Both correct every frame with the rotator's setting, frame by frame; bad
// input and failed reads or writes throw DataError naming the stream, the
// frame and the system's reason.

// A YUV4MPEG2 stream: headers and luma as they are, each chroma pair mapped to
// the host's chroma, corrected and mapped back.
CorrectedStream CorrectY4mStream(const NamedStream& in, const NamedStream& out, const CorrectionRun& run);

// Consecutive frames of w x h host pixels, corrected as the filter would.
CorrectedStream CorrectRawYcStream(const NamedStream& in, const NamedStream& out, RawYcSize size,
                                   const CorrectionRun& run);
