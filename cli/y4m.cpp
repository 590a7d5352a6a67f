/*
 * Reads the text lines of a YUV4MPEG2 stream and turns its header into a frame layout with plane
 * and frame sizes. ReadY4mLine fetches a line, and ParseY4mHeader splits a stream header into
 * parameters, settles the colour space once they are all read, then checks the sizes. The size
 * methods multiply unchecked, so they hold only for a format that has passed those checks. Bad
 * text throws DataError, and an input that ends inside a line throws TruncatedInput.
 */
#include "cli/y4m.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "cli/cli_error.h"
#include "cli/decimal.h"
#include "cli/escaped_text.h"

namespace {

// Bounds the memory that an input without newlines can take.
constexpr std::size_t kMaxHeaderLine = 4096;

// Checked a * b; false when it does not fit.
bool Multiply(std::size_t a, std::size_t b, std::size_t& out) {
  // Dividing the limit tests the product before it can wrap; a zero factor is let through first,
  // since it cannot be divided by.
  if (a != 0 && b > std::numeric_limits<std::size_t>::max() / a) return false;
  out = a * b;
  return true;
}

bool ParseDimension(const std::string& digits, int32_t& out) {
  return ParseDecimal(digits, DecimalSign::kDigitsOnly, 0, std::numeric_limits<int32_t>::max(), out);
}

// "420jpeg", "422", "444p10", "444alpha", "mono", "mono16": a chroma layout,
// then either a bit depth ("p" and digits; plain digits for mono), a 4:2:0
// siting name, or an alpha plane (8-bit 4:4:4, as ffmpeg writes yuva444p).
void SetColourSpace(const std::string& name, const std::string& source, Y4mFormat& f) {
  const bool mono = name.rfind("mono", 0) == 0;
  // A name splits after three characters, so "422p10" gives layout "422" and rest "p10", while
  // "mono16" leaves "16".
  const std::string layout = mono ? "mono" : name.substr(0, 3);
  std::string rest = name.substr(layout.size());
  const auto unsupported = [&] {
    return DataError(source + " stream header has an unsupported colour space 'C" + EscapedBytes(name) + "'");
  };

  f.bits = 8;
  // Siting names change no plane size, so they are dropped and the depth stays 8.
  if (layout == "420" && (rest == "jpeg" || rest == "paldv" || rest == "mpeg2")) rest.clear();
  f.alpha = layout == "444" && rest == "alpha";
  if (f.alpha) rest.clear();
  if (!mono && !rest.empty()) {
    if (rest[0] != 'p') throw unsupported();
    rest.erase(0, 1);
    // A bare "p", as in "420p", would otherwise pass as 8 bits.
    if (rest.empty()) throw unsupported();
  }
  if (!rest.empty()) {
    int32_t bits = 0;
    if (!ParseDimension(rest, bits)) throw unsupported();
    if (bits < 8 || bits > 16) {
      throw DataError(source + " stream header has an unsupported bit depth in colour space 'C" + EscapedBytes(name) +
                      "'");
    }
    f.bits = bits;
  }

  f.mono = mono;
  if (layout == "420") {
    // The shifts are powers of two: 1 halves a dimension, 2 quarters it.
    f.chroma_shift_x = 1, f.chroma_shift_y = 1;
  } else if (layout == "422") {
    f.chroma_shift_x = 1, f.chroma_shift_y = 0;
  } else if (layout == "444") {
    f.chroma_shift_x = 0, f.chroma_shift_y = 0;
  } else if (layout == "411") {
    f.chroma_shift_x = 2, f.chroma_shift_y = 0;
  } else if (!mono) {
    throw unsupported();
  }
}

}  // namespace

std::size_t Y4mFormat::LumaSamples() const { return static_cast<std::size_t>(w) * static_cast<std::size_t>(h); }

std::size_t Y4mFormat::ChromaWidth() const {
  // Rounds up, so an odd edge keeps its chroma sample: width 5 at shift 1 gives (5 + 1) >> 1 = 3.
  return mono ? 0 : (static_cast<std::size_t>(w) + (std::size_t{1} << chroma_shift_x) - 1) >> chroma_shift_x;
}

std::size_t Y4mFormat::ChromaHeight() const {
  return mono ? 0 : (static_cast<std::size_t>(h) + (std::size_t{1} << chroma_shift_y) - 1) >> chroma_shift_y;
}

std::size_t Y4mFormat::FrameBytes() const {
  // Alpha counts as a second plane of luma size. For 1920x1080 8-bit 4:2:0 this is 2073600 + 2 *
  // 518400 = 3110400 bytes.
  return ((alpha ? 2 : 1) * LumaSamples() + 2 * ChromaSamples()) * static_cast<std::size_t>(BytesPerSample());
}

Y4mFormat ParseY4mHeader(const std::string& header, const std::string& source, std::size_t max_frame_bytes) {
  static const std::string kMagic = "YUV4MPEG2";
  const auto fail = [&](const std::string& what) { return DataError(source + " " + what); };
  const auto malformed = [&](const std::string& what) { return fail("stream header is malformed: " + what); };
  if (header.compare(0, kMagic.size(), kMagic) != 0) throw fail("is not a YUV4MPEG2 stream");
  if (header.size() > kMagic.size() && header[kMagic.size()] != ' ') {
    throw malformed("expected a space after YUV4MPEG2");
  }
  Y4mFormat f;
  bool have_w = false, have_h = false;
  // Stands when there is no C parameter; of repeated parameters the last wins.
  std::string colour_space = "420jpeg";
  std::size_t k = kMagic.size();
  while (k < header.size()) {
    // k rests on the space before a parameter: in "YUV4MPEG2 W640 H480" it starts at 9, the token
    // spans 10 to 13, and k moves to 14. A doubled or trailing space therefore gives an empty
    // token, which is refused.
    const std::size_t start = k + 1;
    std::size_t end = header.find(' ', start);
    if (end == std::string::npos) end = header.size();
    const std::string token = header.substr(start, end - start);
    k = end;
    if (token.empty()) throw malformed("empty parameter");
    const std::string value = token.substr(1);
    switch (token[0]) {
      case 'W':
        if (!ParseDimension(value, f.w)) throw malformed("bad width '" + EscapedBytes(value) + "'");
        have_w = true;
        break;
      case 'H':
        if (!ParseDimension(value, f.h)) throw malformed("bad height '" + EscapedBytes(value) + "'");
        have_h = true;
        break;
      case 'C': colour_space = value; break;
      case 'F': {
        // Only --keyframes in seconds need it: a rate that is not num:den is no rate.
        const std::size_t colon = value.find(':');
        int64_t num = 0, den = 0;
        if (colon != std::string::npos &&
            ParseDecimal(value.substr(0, colon), DecimalSign::kDigitsOnly, 1, INT32_MAX, num) &&
            ParseDecimal(value.substr(colon + 1), DecimalSign::kDigitsOnly, 1, INT32_MAX, den)) {
          // Both halves are set together, so a rate is either complete or left as it was.
          f.rate_num = num, f.rate_den = den;
        }
        break;
      }
      default: break;  // frame rate, interlacing, aspect, comments: kept, not needed
    }
  }
  if (!have_w) throw fail("stream header has no width (W)");
  if (!have_h) throw fail("stream header has no height (H)");
  if (f.w == 0 || f.h == 0) throw fail("stream header gives a zero width or height");
  SetColourSpace(colour_space, source, f);

  // Checked on the way: on a 32-bit system these products overflow early.
  std::size_t luma = 0, luma_planes = 0, chroma = 0, chroma_planes = 0, yc_bytes = 0, frame = 0;
  // The order matters: each product uses ones already proved to fit, and the sum is tested before
  // it is formed. yc_bytes, three 16-bit values per chroma sample, must also stay within the
  // limit; for 8-bit 4:4:4 it is 6 bytes a pixel against the frame's 3, so it decides.
  const bool fits = Multiply(static_cast<std::size_t>(f.w), static_cast<std::size_t>(f.h), luma) &&
                    Multiply(luma, f.alpha ? 2 : 1, luma_planes) &&
                    Multiply(f.ChromaWidth(), f.ChromaHeight(), chroma) && Multiply(chroma, 2, chroma_planes) &&
                    Multiply(chroma, sizeof(int16_t) * 3, yc_bytes) && luma_planes <= SIZE_MAX - chroma_planes &&
                    Multiply(luma_planes + chroma_planes, static_cast<std::size_t>(f.BytesPerSample()), frame);
  const std::string size = std::to_string(f.w) + "x" + std::to_string(f.h);
  if (!fits) throw fail("frame size of " + size + " overflows");
  if (frame > max_frame_bytes || yc_bytes > max_frame_bytes) {
    throw fail("frame size of " + size + " exceeds what memory allows");
  }
  return f;
}

// The newline is consumed but not stored, so a caller that copies the line out must add it back.
bool ReadY4mLine(const NamedStream& in, std::string& line, const char* what, const char* magic) {
  const std::size_t magic_size = magic ? std::strlen(magic) : 0;
  line.clear();
  for (;;) {
    const int c = std::fgetc(in.file);
    if (c == EOF) {
      if (std::ferror(in.file)) {
        throw DataError("cannot read " + in.name + " in the " + what + ": " + std::strerror(errno));
      }
      // An end before any byte is a clean end of stream; after one, even a complete-looking line
      // counts as cut.
      if (line.empty()) return false;
      throw TruncatedInput(in.name + " " + what + " is not terminated");
    }
    // Comparing byte by byte refuses a foreign file at its first wrong byte, before a length or
    // truncation error could hide the real cause.
    if (line.size() < magic_size && c != magic[line.size()]) {
      throw DataError(in.name + " is not a " + magic + " stream");
    }
    if (c == '\n') return true;
    // Tested after the newline, so a line of exactly 4096 characters still passes.
    if (line.size() == kMaxHeaderLine) throw DataError(in.name + " " + what + " is too long");
    line.push_back(static_cast<char>(c));
  }
}

bool IsY4mFrameHeader(const std::string& line) {
  // Parameters may follow after a space; "FRAMES" is refused.
  return line.compare(0, 5, "FRAME") == 0 && (line.size() == 5 || line[5] == ' ');
}
