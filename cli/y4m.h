#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "cli/named_stream.h"

// A YUV4MPEG2 stream's layout, from its header as ffmpeg writes it.
struct Y4mFormat {
  int32_t w = 0;
  int32_t h = 0;
  int bits = 8;
  bool mono = false;
  int64_t rate_num = 0;  // the frame rate (F), num / den frames a second; 0 when not given
  int64_t rate_den = 0;
  bool alpha = false;      // 4:4:4 with an alpha plane after Cr ("C444alpha"), passed unchanged
  int chroma_shift_x = 1;  // chroma plane width = ceil(w / 2^shift)
  int chroma_shift_y = 1;

  int BytesPerSample() const { return bits > 8 ? 2 : 1; }
  std::size_t LumaSamples() const;
  std::size_t ChromaWidth() const;
  std::size_t ChromaHeight() const;
  std::size_t ChromaSamples() const { return ChromaWidth() * ChromaHeight(); }
  std::size_t FrameBytes() const;
};

// Frame sizes past this are refused rather than allocated.
inline constexpr std::size_t kDefaultMaxFrameBytes = std::size_t{1} << 30;

// Parses a stream header line (without its newline); throws DataError naming
// the source as messages name streams ("input 'a.y4m'", "standard input").
Y4mFormat ParseY4mHeader(const std::string& header, const std::string& source, std::size_t max_frame_bytes);

// Reads one header line up to '\n' (dropped). Returns false at a clean end of
// input before any byte; throws DataError on an unterminated or too long line,
// or as soon as the line departs from `magic` when one is given.
bool ReadY4mLine(const NamedStream& in, std::string& line, const char* what, const char* magic = nullptr);

// Checks a frame header line: "FRAME", optionally followed by parameters.
bool IsY4mFrameHeader(const std::string& line);
