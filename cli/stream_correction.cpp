#include "cli/stream_correction.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_error.h"
#include "cli/frame_writer.h"
#include "yc/host_pixel_correction.h"
#include "planar/memo_choice.h"
#include "cli/platform/output_target.h"
#include "planar/planar_correction.h"
#include "cli/progress.h"
#include "threads/slice_workers.h"

static_assert(std::endian::native == std::endian::little, "streams hold little-endian samples and pixels");

namespace {

std::string FrameName(uint64_t frame) { return "frame " + std::to_string(frame); }

void Write(const NamedStream& out, const void* data, std::size_t bytes, const std::string& where) {
  if (bytes != 0 && std::fwrite(data, 1, bytes, out.file) != bytes) {
    throw DataError("cannot write " + out.name + " at " + where + ": " + std::strerror(errno));
  }
}

// Each frame leaves as it is done, so that a failed write names its frame.
void Flush(const NamedStream& out, const std::string& where) {
  if (std::fflush(out.file) != 0)
    throw DataError("cannot write " + out.name + " at " + where + ": " + std::strerror(errno));
  if (out.write_back) StartWriteBack(out.file);
}

// Reads exactly `bytes`; false at a clean end before the first byte.
bool ReadFrame(const NamedStream& in, void* data, std::size_t bytes, uint64_t frame, const char* unit) {
  const std::size_t got = std::fread(data, 1, bytes, in.file);
  if (got == bytes) return true;
  if (std::ferror(in.file)) {
    throw DataError("cannot read " + in.name + " at " + FrameName(frame) + ": " + std::strerror(errno));
  }
  if (got == 0) return false;
  throw TruncatedInput(in.name + " " + FrameName(frame) + " is truncated: " + std::to_string(got) + " of " +
                       std::to_string(bytes) + " bytes" + unit);
}

// Frames up to this size are read and corrected while those before are written.
constexpr int kFramesInFlight = 3;
constexpr std::size_t kFramesInFlightUpTo = std::size_t{32} << 20;

std::string OneFrameTooMany(int32_t w, int32_t h) {
  return "not enough memory for one frame of " + std::to_string(w) + " x " + std::to_string(h);
}

// The frames beyond the first, so that some are read and corrected while one
// is written: as many as memory allows, perhaps none.
int TakeFramesInFlight(std::vector<uint8_t>* frames, int wanted, std::size_t bytes) {
  int slots = 1;
  try {
    for (; slots < wanted; ++slots) frames[slots].resize(bytes);
  } catch (const std::bad_alloc&) {
    frames[slots] = std::vector<uint8_t>();
  }
  return slots;
}

// The frame index is the clock; the frame rate, where the header gives one,
// places keys in seconds.
std::optional<AngleTrack> TrackOf(const CorrectionRun& run, const Y4mFormat& format, const std::string& name) {
  if (run.keyframes.empty()) return std::nullopt;
  if (format.rate_num > 0) {
    return AngleTrack(run.keyframes, Ratio{format.rate_den, format.rate_num}, Ratio{format.rate_num, format.rate_den},
                      name);
  }
  for (const Keyframe& key : run.keyframes) {
    if (!key.frame_number) {
      throw DataError("--keyframes on " + name + ": times in seconds need a frame rate, which it does not give; " +
                      "use #FRAME");
    }
  }
  return AngleTrack(run.keyframes, Ratio{1, 1}, Ratio{1, 1}, name);
}

// A table of every pair pays for its fill only where a frame has as many
// pairs as it holds: with an angle that moves it is filled anew each time
// the tag changes. The memo of the wider depths fills as pairs come.
bool TableForEachTag(const CorrectionRun& run, const Y4mFormat& format) {
  return run.use_memo && (format.bits > 10 || format.ChromaSamples() >= (std::size_t{1} << (2 * format.bits)));
}

}  // namespace

CorrectedStream CorrectY4mStream(const NamedStream& in, const NamedStream& out, const CorrectionRun& run) {
  std::string line;
  try {
    if (!ReadY4mLine(in, line, "stream header", "YUV4MPEG2")) {
      throw DataError(in.name + " is empty, not a YUV4MPEG2 stream");
    }
  } catch (const TruncatedInput& cut) {
    throw DataError(cut.what());  // no frame to keep
  }
  const Y4mFormat format = ParseY4mHeader(line, in.name, run.max_frame_bytes);
  Write(out, line.data(), line.size(), "the stream header");
  Write(out, "\n", 1, "the stream header");
  Flush(out, "the stream header");
  uint64_t bytes_done = line.size() + 1;

  const std::size_t luma_bytes = format.LumaSamples() * format.BytesPerSample();
  const std::size_t chroma_bytes = format.ChromaSamples() * format.BytesPerSample();
  CorrectedStream result;
  result.bits = format.bits;
  result.maximum = static_cast<uint16_t>((1u << format.bits) - 1);
  // Made when the first frame comes: a header alone costs no frame's memory.
  // A few frames, so that some are read and corrected while one is written;
  // one where more would ask too much memory.
  int slots = format.FrameBytes() <= kFramesInFlightUpTo ? kFramesInFlight : 1;
  std::vector<uint8_t> frames[kFramesInFlight];
  std::string headers[kFramesInFlight];
  std::string header_line;
  std::optional<SliceWorkers> workers;
  std::optional<PlanarCorrection> correction;
  std::optional<FrameWriter> writer;
  const std::optional<AngleTrack> track = TrackOf(run, format, in.name);
  int16_t tag = run.setting.tag;
  // Where the table or memo pays, by measurement (planar/memo_choice.h).
  const bool use_memo =
      (track ? TableForEachTag(run, format) : run.use_memo) && PlanarMemoPays(format.bits, run.cpu_level);

  // A cut in the input ends the stream: the frames before it are whole, and
  // all of them are written before the error goes on when they are kept.
  try {
    for (;;) {
      const uint64_t number = result.frames + 1;
      const std::string what = "header of " + FrameName(number);
      if (!ReadY4mLine(in, header_line, what.c_str())) break;
      if (!IsY4mFrameHeader(header_line))
        throw DataError(in.name + " " + FrameName(number) + ": expected a FRAME header");
      header_line += '\n';
      if (!writer) {
        // One frame and the correction must fit. The rest is taken as far as
        // memory goes, each on this thread before any work starts: the frames
        // that let reading overlap writing, the writer's thread, then the
        // helper threads (a thread with its small stack or none).
        try {
          frames[0].resize(format.FrameBytes());
          if (track) tag = track->TagAt(0);
          if (!format.mono) correction.emplace(format.bits, CorrectionSettingOfTag(tag), run.cpu_level, use_memo);
          slots = TakeFramesInFlight(frames, slots, format.FrameBytes());
          writer.emplace(out, slots - 1);
        } catch (const std::bad_alloc&) {
          throw DataError(OneFrameTooMany(format.w, format.h));
        }
        workers.emplace(format.mono ? 1 : std::clamp(run.threads, 1, kMaxThreads));
      }
      std::vector<uint8_t>& frame = frames[number % slots];
      std::string& header = headers[number % slots];
      header.swap(header_line);
      if (!ReadFrame(in, frame.data(), frame.size(), number, "")) {
        throw TruncatedInput(in.name + " " + FrameName(number) + " has a header but no pixels");
      }
      if (correction && track && track->TagAt(number - 1) != tag) {
        tag = track->TagAt(number - 1);
        correction.reset();
        correction.emplace(format.bits, CorrectionSettingOfTag(tag), run.cpu_level, use_memo);
      }
      if (correction) {
        uint8_t* cb_plane = frame.data() + luma_bytes;
        uint8_t* cr_plane = cb_plane + chroma_bytes;
        result.samples_above_maximum += correction->CorrectPlanes(cb_plane, cr_plane, format.ChromaSamples(), *workers);
      }
      writer->Write(header, frame.data(), frame.size(), number);
      if (slots == 1) writer->Finish();  // the one frame is needed again at once
      result.frames = number;
      bytes_done += header.size() + frame.size();
      if (run.progress) run.progress->Update(result.frames, bytes_done);
    }
  } catch (const TruncatedInput&) {
    if (run.keep_partial && writer) writer->Finish();
    throw;
  }
  if (writer) writer->Finish();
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
  std::optional<SliceWorkers> workers;
  std::optional<HostPixelCorrection> correction;
  // Raw frames have no clock but their order.
  for (const Keyframe& key : run.keyframes) {
    if (!key.frame_number) throw DataError("--keyframes on raw frames take frame numbers (#FRAME), not seconds");
  }
  const std::optional<AngleTrack> track =
      run.keyframes.empty() ? std::nullopt
                            : std::optional<AngleTrack>(AngleTrack(run.keyframes, Ratio{1, 1}, Ratio{1, 1}, in.name));
  int16_t tag = track ? track->TagAt(0) : run.setting.tag;
  const bool raw_memo = run.use_memo && HostPairMemoPays(run.cpu_level);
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
    if (frame.empty()) {
      try {
        frame.resize(static_cast<std::size_t>(pixels));
        correction.emplace(CorrectionSettingOfTag(tag), run.cpu_level, raw_memo);
      } catch (const std::bad_alloc&) {
        throw DataError(OneFrameTooMany(size.w, size.h));
      }
      workers.emplace(std::clamp(run.threads, 1, kMaxThreads));
    }
    ReadFrame(in, frame.data(), frame_bytes, result.frames + 1, unit.c_str());
    if (track && track->TagAt(static_cast<int64_t>(result.frames)) != tag) {
      tag = track->TagAt(static_cast<int64_t>(result.frames));
      correction.reset();
      correction.emplace(CorrectionSettingOfTag(tag), run.cpu_level, raw_memo);
    }
    correction->CorrectPixels(frame.data(), frame.size(), *workers);
    ++result.frames;
    Write(out, frame.data(), frame_bytes, FrameName(result.frames));
    Flush(out, FrameName(result.frames));
    if (run.progress) run.progress->Update(result.frames, result.frames * frame_bytes);
  }
  return result;
}
