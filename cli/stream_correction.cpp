#include "stream_correction.h"

#include <bit>
#include <cerrno>
#include <cstring>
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

std::string FrameName(uint64_t frame) { return "frame " + std::to_string(frame); }

void Write(const NamedStream& out, const void* data, std::size_t bytes, const std::string& where) {
  if (bytes != 0 && std::fwrite(data, 1, bytes, out.file) != bytes) {
    throw DataError("cannot write " + out.name + " at " + where + ": " + std::strerror(errno));
  }
}

// Each frame leaves as it is done, so that a failed write names its frame.
void Flush(const NamedStream& out, const std::string& where) {
  if (std::fflush(out.file) != 0) throw DataError("cannot write " + out.name + " at " + where + ": " + std::strerror(errno));
}

// Reads exactly `bytes`; false at a clean end before the first byte.
bool ReadFrame(const NamedStream& in, void* data, std::size_t bytes, uint64_t frame, const char* unit) {
  const std::size_t got = std::fread(data, 1, bytes, in.file);
  if (got == bytes) return true;
  if (std::ferror(in.file)) {
    throw DataError("cannot read " + in.name + " at " + FrameName(frame) + ": " + std::strerror(errno));
  }
  if (got == 0) return false;
  throw DataError(FrameName(frame) + " is truncated: " + std::to_string(got) + " of " + std::to_string(bytes) +
                  " bytes" + unit);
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

CorrectedStream CorrectY4mStream(const NamedStream& in, const NamedStream& out, const CorrectionRun& run) {
  std::string line;
  if (!ReadY4mLine(in, line, "stream header", "YUV4MPEG2")) throw DataError("input is empty, not a YUV4MPEG2 stream");
  const Y4mFormat format = ParseY4mHeader(line, run.max_frame_bytes);
  Write(out, line.data(), line.size(), "the stream header");
  Write(out, "\n", 1, "the stream header");
  Flush(out, "the stream header");
  uint64_t bytes_done = line.size() + 1;

  const bool wide = format.BytesPerSample() == 2;
  const std::size_t luma_bytes = format.LumaSamples() * format.BytesPerSample();
  const std::size_t chroma_bytes = format.ChromaSamples() * format.BytesPerSample();
  const ChromaMapping mapping(format.bits);
  CorrectedStream result;
  result.bits = format.bits;
  result.maximum = mapping.Maximum();
  // Made when the first frame comes: a header alone costs no frame's memory.
  std::vector<uint8_t> frame;
  std::vector<PIXEL_YC> chroma;
  const YcFrameView view{nullptr, static_cast<int32_t>(format.ChromaWidth()),
                         static_cast<int32_t>(format.ChromaHeight()), static_cast<int32_t>(format.ChromaWidth())};

  for (;;) {
    const uint64_t number = result.frames + 1;
    const std::string what = "header of " + FrameName(number);
    if (!ReadY4mLine(in, line, what.c_str())) break;
    if (!IsY4mFrameHeader(line)) throw DataError(FrameName(number) + ": expected a FRAME header");
    if (frame.empty()) {
      frame.resize(format.FrameBytes());
      chroma.resize(format.ChromaSamples());
    }
    if (!ReadFrame(in, frame.data(), frame.size(), number, "")) {
      throw DataError(FrameName(number) + " has a header but no pixels");
    }
    if (!format.mono) {
      uint8_t* cb_plane = frame.data() + luma_bytes;
      uint8_t* cr_plane = cb_plane + chroma_bytes;
      const uint16_t maximum = mapping.Maximum();
      for (std::size_t k = 0; k < chroma.size(); ++k) {
        const uint16_t cb = Sample(cb_plane, k, wide), cr = Sample(cr_plane, k, wide);
        result.samples_above_maximum += (cb > maximum) + (cr > maximum);
        chroma[k] = PIXEL_YC{0, mapping.ToYc(cb), mapping.ToYc(cr)};
      }
      YcFrameView frame_view = view;
      frame_view.pixels = chroma.data();
      CorrectFrame(frame_view, run);
      for (std::size_t k = 0; k < chroma.size(); ++k) {
        SetSample(cb_plane, k, wide, mapping.FromYc(chroma[k].cb));
        SetSample(cr_plane, k, wide, mapping.FromYc(chroma[k].cr));
      }
    }
    const std::string where = FrameName(number);
    Write(out, line.data(), line.size(), where);
    Write(out, "\n", 1, where);
    Write(out, frame.data(), frame.size(), where);
    Flush(out, where);
    result.frames = number;
    bytes_done += line.size() + 1 + frame.size();
    if (run.progress) run.progress->Update(result.frames, bytes_done);
  }
  return result;
}

CorrectedStream CorrectRawYcStream(const NamedStream& in, const NamedStream& out, RawYcSize size,
                                   const CorrectionRun& run) {
  const uint64_t pixels = static_cast<uint64_t>(size.w) * static_cast<uint64_t>(size.h);
  const std::string dimensions = std::to_string(size.w) + "x" + std::to_string(size.h);
  if (pixels > std::numeric_limits<std::size_t>::max() / sizeof(PIXEL_YC)) {
    throw DataError("frame size of " + dimensions + " overflows");
  }
  if (pixels * sizeof(PIXEL_YC) > run.max_frame_bytes) {
    throw DataError("frame size of " + dimensions + " exceeds what memory allows");
  }
  std::vector<PIXEL_YC> frame;  // made when the first frame's bytes come
  const std::size_t frame_bytes = static_cast<std::size_t>(pixels) * sizeof(PIXEL_YC);
  const std::string unit = " (the input is not a whole number of " + dimensions + " frames)";

  CorrectedStream result;
  for (;;) {
    const int c = std::fgetc(in.file);
    if (c == EOF) {
      if (std::ferror(in.file)) {
        throw DataError("cannot read " + in.name + " at " + FrameName(result.frames + 1) + ": " + std::strerror(errno));
      }
      break;
    }
    std::ungetc(c, in.file);
    if (frame.empty()) frame.resize(static_cast<std::size_t>(pixels));
    ReadFrame(in, frame.data(), frame_bytes, result.frames + 1, unit.c_str());
    CorrectFrame(YcFrameView{frame.data(), size.w, size.h, size.w}, run);
    ++result.frames;
    Write(out, frame.data(), frame_bytes, FrameName(result.frames));
    Flush(out, FrameName(result.frames));
    if (run.progress) run.progress->Update(result.frames, result.frames * frame_bytes);
  }
  return result;
}
