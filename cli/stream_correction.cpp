#include "stream_correction.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "chroma_mapping.h"
#include "chroma_rotator.h"
#include "cli_error.h"
#include "dense_chroma_table.h"
#include "frame_writer.h"
#include "progress.h"
#include "slice_workers.h"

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
  throw DataError(in.name + " " + FrameName(frame) + " is truncated: " + std::to_string(got) + " of " +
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

// Frames up to this size are read and corrected while those before are written.
constexpr int kFramesInFlight = 3;
constexpr std::size_t kFramesInFlightUpTo = std::size_t{32} << 20;

// Below this many chroma pairs a frame is not worth sharing out.
constexpr std::size_t kMinSliceSamples = 65536;

// One lookup per pair, in place. 8-bit samples cannot exceed their maximum.
void LookUpNarrow(const uint16_t* table, uint8_t* __restrict cb, uint8_t* __restrict cr, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) {
    const uint16_t both = table[uint32_t{cb[k]} << 8 | cr[k]];
    cb[k] = static_cast<uint8_t>(both);
    cr[k] = static_cast<uint8_t>(both >> 8);
  }
}

// 9- and 10-bit samples, little-endian; those above the maximum read as it and
// are counted.
uint64_t LookUpWide(const uint32_t* table, int bits, uint8_t* __restrict cb, uint8_t* __restrict cr, std::size_t n) {
  const uint32_t maximum = (1u << bits) - 1;
  uint64_t above = 0;
  for (std::size_t k = 0; k < n; ++k) {
    uint16_t b, r;
    std::memcpy(&b, cb + 2 * k, 2);
    std::memcpy(&r, cr + 2 * k, 2);
    above += (b > maximum) + (r > maximum);
    const uint32_t both = table[std::min<uint32_t>(b, maximum) << bits | std::min<uint32_t>(r, maximum)];
    const uint16_t out_b = static_cast<uint16_t>(both), out_r = static_cast<uint16_t>(both >> 16);
    std::memcpy(cb + 2 * k, &out_b, 2);
    std::memcpy(cr + 2 * k, &out_r, 2);
  }
  return above;
}

// The chroma planes of one frame through the dense table, in slices over the
// threads; returns the samples above the maximum.
uint64_t CorrectPlanesByTable(const DenseChromaTable& table, int bits, uint8_t* cb, uint8_t* cr, std::size_t n,
                              SliceWorkers& workers) {
  const int slices = static_cast<int>(std::clamp<std::size_t>(n / kMinSliceSamples, 1, workers.threads()));
  uint64_t above[kMaxThreads] = {};
  const std::size_t bytes = bits > 8 ? 2 : 1;
  workers.Run(slices, [&](int slice, int count) {
    const std::size_t begin = n * slice / count, end = n * (slice + 1) / count;
    if (bits == 8) {
      LookUpNarrow(table.narrow_entries(), cb + begin, cr + begin, end - begin);
    } else {
      above[slice] = LookUpWide(table.entries(), bits, cb + begin * bytes, cr + begin * bytes, end - begin);
    }
  });
  uint64_t total = 0;
  for (int s = 0; s < slices; ++s) total += above[s];
  return total;
}

// The frame's chroma mapped to the host's pixels, through the rotator (its memo
// table, or the direct step alone) and back: above 10 bits, and without the table.
uint64_t CorrectPlanesByRotator(const ChromaMapping& mapping, bool wide, uint8_t* cb_plane, uint8_t* cr_plane,
                                std::vector<PIXEL_YC>& chroma, const YcFrameView& view, const CorrectionRun& run) {
  const uint16_t maximum = mapping.Maximum();
  uint64_t above = 0;
  for (std::size_t k = 0; k < chroma.size(); ++k) {
    const uint16_t cb = Sample(cb_plane, k, wide), cr = Sample(cr_plane, k, wide);
    above += (cb > maximum) + (cr > maximum);
    chroma[k] = PIXEL_YC{0, mapping.ToYc(cb), mapping.ToYc(cr)};
  }
  YcFrameView frame_view = view;
  frame_view.pixels = chroma.data();
  CorrectFrame(frame_view, run);
  for (std::size_t k = 0; k < chroma.size(); ++k) {
    SetSample(cb_plane, k, wide, mapping.FromYc(chroma[k].cb));
    SetSample(cr_plane, k, wide, mapping.FromYc(chroma[k].cr));
  }
  return above;
}

}  // namespace

CorrectedStream CorrectY4mStream(const NamedStream& in, const NamedStream& out, const CorrectionRun& run) {
  std::string line;
  if (!ReadY4mLine(in, line, "stream header", "YUV4MPEG2")) {
    throw DataError(in.name + " is empty, not a YUV4MPEG2 stream");
  }
  const Y4mFormat format = ParseY4mHeader(line, in.name, run.max_frame_bytes);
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
  // Up to 10 bits every pair fits a dense table; above, and without a table,
  // the rotator's own way on one thread.
  const bool dense = !format.mono && format.bits <= DenseChromaTable::kMaxBits && run.use_cache;
  // Made when the first frame comes: a header alone costs no frame's memory.
  // A few frames, so that some are read and corrected while one is written;
  // one where more would ask too much memory.
  const int slots = format.FrameBytes() <= kFramesInFlightUpTo ? kFramesInFlight : 1;
  std::vector<uint8_t> frames[kFramesInFlight];
  std::string headers[kFramesInFlight];
  std::vector<PIXEL_YC> chroma;
  std::optional<SliceWorkers> workers;
  std::optional<DenseChromaTable> table;
  const YcFrameView view{nullptr, static_cast<int32_t>(format.ChromaWidth()),
                         static_cast<int32_t>(format.ChromaHeight()), static_cast<int32_t>(format.ChromaWidth())};
  FrameWriter writer(out, slots - 1);

  for (;;) {
    const uint64_t number = result.frames + 1;
    std::vector<uint8_t>& frame = frames[number % slots];
    std::string& header = headers[number % slots];
    const std::string what = "header of " + FrameName(number);
    if (!ReadY4mLine(in, header, what.c_str())) break;
    if (!IsY4mFrameHeader(header)) throw DataError(in.name + " " + FrameName(number) + ": expected a FRAME header");
    header += '\n';
    if (frame.empty()) {
      frame.resize(format.FrameBytes());
      if (dense && !table) {
        workers.emplace(std::clamp(run.threads, 1, kMaxThreads));
        table.emplace(mapping, format.bits, run.rotator->setting(), run.rotator->kernels().direct_step, *workers);
      } else if (!dense) {
        chroma.resize(format.ChromaSamples());
      }
    }
    if (!ReadFrame(in, frame.data(), frame.size(), number, "")) {
      throw DataError(in.name + " " + FrameName(number) + " has a header but no pixels");
    }
    if (!format.mono) {
      uint8_t* cb_plane = frame.data() + luma_bytes;
      uint8_t* cr_plane = cb_plane + chroma_bytes;
      result.samples_above_maximum +=
          dense ? CorrectPlanesByTable(*table, format.bits, cb_plane, cr_plane, format.ChromaSamples(), *workers)
                : CorrectPlanesByRotator(mapping, wide, cb_plane, cr_plane, chroma, view, run);
    }
    writer.Write(header, frame.data(), frame.size(), number);
    if (slots == 1) writer.Finish();  // the one frame is needed again at once
    result.frames = number;
    bytes_done += header.size() + frame.size();
    if (run.progress) run.progress->Update(result.frames, bytes_done);
  }
  writer.Finish();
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
