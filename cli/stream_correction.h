#pragma once

#include <cstdint>
#include <cstdio>

#include "options.h"
#include "y4m.h"

class ChromaRotator;
class Progress;

struct CorrectionRun {
  // The correction: its setting, and its memo table once made.
  ChromaRotator* rotator = nullptr;
  // As the editor does, the table is asked for before every frame while absent.
  bool use_cache = true;
  Progress* progress = nullptr;
  std::size_t max_frame_bytes = kDefaultMaxFrameBytes;
};

// Both correct every frame with the rotator's setting, frame by frame, and
// return the number of frames; bad input throws DataError.

// A YUV4MPEG2 stream: headers and luma as they are, each chroma pair mapped to
// the host's chroma, corrected and mapped back.
uint64_t CorrectY4mStream(std::FILE* in, std::FILE* out, const CorrectionRun& run);

// Consecutive frames of w x h host pixels, corrected as the filter would.
uint64_t CorrectRawYcStream(std::FILE* in, std::FILE* out, RawYcSize size, const CorrectionRun& run);
