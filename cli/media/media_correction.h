#pragma once

#include <string>

#include "cli/named_stream.h"
#include "cli/stream_correction.h"

// Media files (MP4, Matroska, MOV, ...) through FFmpeg's libraries, where the
// build has them (QUENLOR_MEDIA_FILES); the only place that knows libav.

struct MediaOptions {
  std::string codec;          // the encoder by name; empty: the input's codec's
  std::string codec_options;  // "k=v:k=v", given to the encoder
  int stream = -1;            // the video stream's index; -1: the first
};

// Whether the opened input, a regular file that is not a YUV4MPEG2 stream,
// is a file libav recognises (by its bytes, and its path's extension); it is
// read from the start again after. A build without libav recognises none,
// and refuses one named like a media file (DataError).
bool IsMediaFile(const NamedStream& in);

// Decodes the video stream, corrects each frame's chroma on the planar layer
// at its own depth and sampling, encodes it again, and copies every other
// stream, the metadata, chapters, colour tags and HDR side data, keeping the
// timestamps; the container is the output path's extension's. Errors throw
// DataError naming the file, the stream or frame, and libav's reason.
CorrectedStream CorrectMediaFile(const NamedStream& in, const NamedStream& out, const CorrectionRun& run,
                                 const MediaOptions& options);
