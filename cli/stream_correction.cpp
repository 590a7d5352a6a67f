#include "stream_correction.h"

#include <bit>
#include <limits>
#include <string>
#include <vector>

#include "chroma_mapping.h"
#include "chroma_rotator.h"
#include "cli_error.h"
#include "progress.h"

static_assert(std::endian::native == std::endian::little, "streams hold little-endian samples and pixels");

namespace {

// What func_proc does: the table is asked for before every frame while absent.
void CorrectFrame(const YcFrameView& view, const CorrectionRun& run) {
  if (run.use_cache) run.rotator->EnsureRotationCache();
  run.rotator->RotateFrameChroma(view);
}

void Write(std::FILE* out, const void* data, std::size_t bytes) {
  if (bytes != 0 && std::fwrite(data, 1, bytes, out) != bytes) throw DataError("cannot write output");
}

// Reads exactly `bytes`; false at a clean end before the first byte.
bool ReadFrame(std::FILE* in, void* data, std::size_t bytes, uint64_t frame, const char* unit) {
  const std::size_t got = std::fread(data, 1, bytes, in);
  if (got == bytes) return true;
  if (std::ferror(in)) throw DataError("cannot read input at frame " + std::to_string(frame));
  if (got == 0) return false;
  throw DataError("frame " + std::to_string(frame) + " is truncated: " + std::to_string(got) + " of " +
                  std::to_string(bytes) + " bytes" + unit);
}

uint16_t Sample(const uint8_t* plane, std::size_t k, bool wide) {
  return wide ? static_cast<uint16_t>(plane[2 * k] | plane[2 * k + 1] << 8) : plane[k];
}

void SetSample(uint8_t* plane, std::size_t k, bool wide, uint16_t value) {
  if (wide) {
    plane[2 * k] = static_cast<uint8_t>(value);
    plane[2 * k + 1] = static_cast<uint8_t>(value >> 8);
  } else {
    plane[k] = static_cast<uint8_t>(value);
  }
}

}  // namespace

uint64_t CorrectY4mStream(std::FILE* in, std::FILE* out, const CorrectionRun& run) {
  std::string line;
  if (!ReadY4mLine(in, line, "stream header", "YUV4MPEG2")) throw DataError("input is empty, not a YUV4MPEG2 stream");
  const Y4mFormat format = ParseY4mHeader(line, run.max_frame_bytes);
  Write(out, line.data(), line.size());
  Write(out, "\n", 1);
  uint64_t bytes_done = line.size() + 1;

  const bool wide = format.BytesPerSample() == 2;
  const std::size_t luma_bytes = format.LumaSamples() * format.BytesPerSample();
  const std::size_t chroma_bytes = format.ChromaSamples() * format.BytesPerSample();
  std::vector<uint8_t> frame(format.FrameBytes());
  std::vector<PIXEL_YC> chroma(format.ChromaSamples());
  const ChromaMapping mapping(format.bits);
  const YcFrameView view{chroma.data(), static_cast<int32_t>(format.ChromaWidth()),
                         static_cast<int32_t>(format.ChromaHeight()), static_cast<int32_t>(format.ChromaWidth())};

  uint64_t frames = 0;
  for (;;) {
    const uint64_t number = frames + 1;
    const std::string what = "header of frame " + std::to_string(number);
    if (!ReadY4mLine(in, line, what.c_str())) break;
    if (!IsY4mFrameHeader(line)) throw DataError("frame " + std::to_string(number) + ": expected a FRAME header");
    if (!ReadFrame(in, frame.data(), frame.size(), number, "")) {
      throw DataError("frame " + std::to_string(number) + " has a header but no pixels");
    }
    if (!format.mono) {
      uint8_t* cb_plane = frame.data() + luma_bytes;
      uint8_t* cr_plane = cb_plane + chroma_bytes;
      for (std::size_t k = 0; k < chroma.size(); ++k) {
        chroma[k] = PIXEL_YC{0, mapping.ToYc(Sample(cb_plane, k, wide)), mapping.ToYc(Sample(cr_plane, k, wide))};
      }
      CorrectFrame(view, run);
      for (std::size_t k = 0; k < chroma.size(); ++k) {
        SetSample(cb_plane, k, wide, mapping.FromYc(chroma[k].cb));
        SetSample(cr_plane, k, wide, mapping.FromYc(chroma[k].cr));
      }
    }
    Write(out, line.data(), line.size());
    Write(out, "\n", 1);
    Write(out, frame.data(), frame.size());
    frames = number;
    bytes_done += line.size() + 1 + frame.size();
    if (run.progress) run.progress->Update(frames, bytes_done);
  }
  return frames;
}

uint64_t CorrectRawYcStream(std::FILE* in, std::FILE* out, RawYcSize size, const CorrectionRun& run) {
  const uint64_t pixels = static_cast<uint64_t>(size.w) * static_cast<uint64_t>(size.h);
  const std::string dimensions = std::to_string(size.w) + "x" + std::to_string(size.h);
  if (pixels > std::numeric_limits<std::size_t>::max() / sizeof(PIXEL_YC)) {
    throw DataError("frame size of " + dimensions + " overflows");
  }
  if (pixels * sizeof(PIXEL_YC) > run.max_frame_bytes) {
    throw DataError("frame size of " + dimensions + " exceeds what memory allows");
  }
  std::vector<PIXEL_YC> frame(static_cast<std::size_t>(pixels));
  const std::size_t frame_bytes = frame.size() * sizeof(PIXEL_YC);
  const YcFrameView view{frame.data(), size.w, size.h, size.w};
  const std::string unit = " (the input is not a whole number of " + dimensions + " frames)";

  uint64_t frames = 0;
  while (ReadFrame(in, frame.data(), frame_bytes, frames + 1, unit.c_str())) {
    CorrectFrame(view, run);
    Write(out, frame.data(), frame_bytes);
    ++frames;
    if (run.progress) run.progress->Update(frames, frames * frame_bytes);
  }
  return frames;
}
