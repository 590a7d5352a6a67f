/*
 * Turns the argument list into a run's options, or into a request for help, the version or a usage
 * error. One pass from left to right sorts the arguments into paths, flags and options with
 * values, and the first bad one ends it. Rules that span several options wait until after the
 * loop, so they hold in whatever order the options come. Nothing is printed or opened here; the
 * caller acts on the result's kind.
 */
#include "cli/options.h"

#include <cstdlib>

#include "cli/decimal.h"

// The ranges and defaults quoted here repeat the checks in ParseCommandLine and must change
// together with them.
const char kUsage[] =
    "usage: quenlor [options] INPUT OUTPUT\n"
    "\n"
    "Turns the hue of a video: the chroma (Cb, Cr) of every pixel is turned by an\n"
    "angle, exact to the last bit; luma, alpha and the stream's headers pass\n"
    "unchanged.\n"
    "\n"
    "  --angle DEG     the angle in degrees, -200..200 in steps of 0.1 (default 0);\n"
    "                  a positive angle turns the hue toward negative Cb\n"
    "  --hue N         the angle in whole degrees, -180..180, and\n"
    "  --fine N        tenths of a degree added to it, -200..200 (instead of --angle)\n"
    "  --keyframes 'TIME=ANGLE,...'\n"
    "                  an angle that moves: TIME in seconds (1.5) or as a frame\n"
    "                  number (#36, the first frame is #0); linear between keys,\n"
    "                  the first angle before them and the last after them\n"
    "  --codec NAME    media files: the encoder (default: the input's codec's,\n"
    "                  such as libx264 for H.264, ffv1 for FFV1)\n"
    "  --codec-options 'k=v:k=v'\n"
    "                  media files: the encoder's options (crf=18:preset=slow)\n"
    "  --stream N      media files: the video stream to correct (default: the first)\n"
    "  --raw-yc WxH    INPUT and OUTPUT are frames of W x H pixels of int16 y, cb, cr\n"
    "  --keep-partial  when the input ends inside a frame, keep the whole frames\n"
    "                  before it (the run still fails with exit status 1)\n"
    "  --threads N     threads each frame is shared out over, 1..256\n"
    "                  (default: the CPUs this process may use)\n"
    "  --no-memo       compute every pixel directly, without a memo or table\n"
    "                  (the same output, slower)\n"
    "  --quiet         print nothing but errors\n"
    "  -h, --help      print this text\n"
    "  --version       print the version\n"
    "\n"
    "INPUT and OUTPUT are media files, in builds with FFmpeg's libraries (quenlor\n"
    "--angle 12.5 in.mp4 out.mp4: every other stream, the metadata, chapters,\n"
    "colour tags and timestamps are kept; the container is OUTPUT's extension's),\n"
    "YUV4MPEG2 streams (8 to 16 bits,\n"
    "4:2:0, 4:2:2, 4:4:4 with or without alpha, 4:1:1 or mono), or - for standard\n"
    "input and output as YUV4MPEG2 (never written to a terminal). From ffmpeg\n"
    "(-strict -1 lets it write more than 8 bits):\n"
    "  ffmpeg -i in.mkv -f yuv4mpegpipe -strict -1 - | quenlor --angle 12.5 - - |\n"
    "    ffmpeg -i - -i in.mkv -map 0:v -map 1:a? -c:a copy out.mkv\n"
    "A file is written beside OUTPUT and takes its name only when all went well.\n"
    "Exit status: 0 done, 1 bad input or output, 2 usage error.\n";

namespace {

// The bounds are 64 bits wide but the result is 32, so callers must pass bounds that fit int32_t.
bool ParseInt(const std::string& text, int64_t low, int64_t high, int32_t& out) {
  return ParseDecimal(text, DecimalSign::kAllowed, low, high, out);
}

// Splits at the first lowercase x: "1920x1080" gives w 1920 and h 1080. The width may already be
// stored when the height fails, so size counts only on true.
bool ParseRawSize(const std::string& text, RawYcSize& size) {
  const std::size_t x = text.find('x');
  if (x == std::string::npos) return false;
  return ParseInt(text.substr(0, x), 1, INT32_MAX, size.w) && ParseInt(text.substr(x + 1), 1, INT32_MAX, size.h);
}

// Starts from a fresh result, so options gathered before the error are dropped.
ParsedCommandLine UsageError(std::string message) {
  ParsedCommandLine result;
  result.kind = ParsedCommandLine::Kind::kUsageError;
  result.error = std::move(message);
  return result;
}

ParsedCommandLine UnknownOption(const std::string& arg) { return UsageError("unknown option '" + arg + "'"); }

}  // namespace

// Expects the arguments without the program's name, since a word that is no option counts as a
// path.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  ParsedCommandLine result;
  Options& o = result.options;
  std::vector<std::string> paths;
  // --hue and --fine may come in any order, either alone; the tag is made of
  // both once all are read.
  int32_t hue = 0, fine = 0;
  // Kept apart from the values because a typed 0 still counts: "--angle 5 --hue 0" is refused.
  bool hue_or_fine = false;
  bool angle_given = false;
  bool options_done = false;

  for (std::size_t k = 0; k < args.size(); ++k) {
    std::string arg = args[k];
    // Tested before the path branch, which would refuse "-h" as an unknown option for its single
    // dash.
    if (!options_done && arg == "-h") {
      result.kind = ParsedCommandLine::Kind::kHelp;
      return result;
    }
    // Paths are "-", words without a leading dash, and everything after "--". A file named "-x"
    // therefore needs "--" before it, or "./-x".
    if (options_done || arg == "-" || arg.rfind("--", 0) != 0) {
      if (!options_done && arg.size() > 1 && arg[0] == '-' && arg != "-") {
        return UnknownOption(arg);
      }
      paths.push_back(arg);
      continue;
    }
    // Only the first "--" is dropped; a second one is taken as a path.
    if (arg == "--") {
      options_done = true;
      continue;
    }
    if (arg == "--help") {
      result.kind = ParsedCommandLine::Kind::kHelp;
      return result;
    }
    if (arg == "--version") {
      result.kind = ParsedCommandLine::Kind::kVersion;
      return result;
    }
    // --no-cache: the option's first name, kept for scripts that use it.
    if (arg == "--no-memo" || arg == "--no-cache") {
      o.no_memo = true;
      continue;
    }
    if (arg == "--quiet") {
      o.quiet = true;
      continue;
    }
    if (arg == "--keep-partial") {
      o.keep_partial = true;
      continue;
    }

    std::string value;
    // Cuts at the first equals sign only, so "--codec-options=crf=18:preset=slow" keeps
    // "crf=18:preset=slow" whole as its value.
    const std::size_t equals = arg.find('=');
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
      arg = arg.substr(0, equals);
    } else if (arg == "--hue" || arg == "--fine" || arg == "--angle" || arg == "--raw-yc" || arg == "--threads" ||
               arg == "--keyframes" || arg == "--codec" || arg == "--codec-options" || arg == "--stream") {
      if (k + 1 == args.size()) return UsageError(arg + " needs a value");
      // The next argument is taken whatever it looks like, which lets "--angle -5" work; the
      // increment keeps the loop from reading it again.
      value = args[++k];
    } else {
      return UnknownOption(arg);
    }

    if (arg == "--hue") {
      // The pair is joined after the loop: "--hue 12 --fine 5" makes 10 * 12 + 5 = 125 tenths.
      if (!ParseInt(value, -180, 180, hue)) return UsageError("--hue takes whole degrees from -180 to 180");
      hue_or_fine = true;
    } else if (arg == "--fine") {
      if (!ParseInt(value, -200, 200, fine)) return UsageError("--fine takes tenths of a degree from -200 to 200");
      hue_or_fine = true;
    } else if (arg == "--angle") {
      int32_t tenths = 0;
      if (!ParseAngleTenths(value, tenths)) {
        return UsageError("--angle takes degrees from -200 to 200 in steps of 0.1");
      }
      // The cast relies on ParseAngleTenths keeping to the range named in the error above.
      o.tag = static_cast<int16_t>(tenths);
      angle_given = true;
    } else if (arg == "--keyframes") {
      std::string error;
      o.keyframes = ParseKeyframes(value, error);
      // An empty list is the parser's sign of failure, so a non-empty one later also means that
      // keyframes were given.
      if (o.keyframes.empty()) return UsageError(error);
    } else if (arg == "--codec") {
      // An empty name would be the same as leaving the option out, which selects the input's
      // codec.
      if (value.empty()) return UsageError("--codec takes an encoder's name, such as libx264");
      o.codec = value;
    } else if (arg == "--codec-options") {
      o.codec_options = value;
    } else if (arg == "--stream") {
      // The range starts at 0, so the default -1, meaning the first video stream, cannot be typed.
      if (!ParseInt(value, 0, 65535, o.stream)) return UsageError("--stream takes a stream's index, 0 or more");
    } else if (arg == "--threads") {
      // The 256 in the message is written out and must follow kMaxThreads.
      if (!ParseInt(value, 1, kMaxThreads, o.threads))
        return UsageError("--threads takes a number of threads from 1 to 256");
    } else if (arg == "--raw-yc") {
      // Parsed into a local so that raw_yc stays unset unless both sizes are good.
      RawYcSize size{};
      if (!ParseRawSize(value, size)) return UsageError("--raw-yc takes WxH, both positive, such as 1920x1080");
      o.raw_yc = size;
    } else {
      // Reached only by the equals form, as with "--quiet=1", which is reported without its value.
      return UnknownOption(arg);
    }
  }

  if (angle_given && hue_or_fine) return UsageError("--angle cannot be combined with --hue or --fine");
  if (!o.keyframes.empty() && (angle_given || hue_or_fine)) {
    return UsageError("--keyframes cannot be combined with --angle, --hue or --fine");
  }
  // As the filter's two track bars make the tag; their ranges keep it within
  // -2000..2000, so nothing is cut to 16 bits.
  if (hue_or_fine) o.tag = static_cast<int16_t>(10 * hue + fine);
  // Checked last, so clashing options are reported before missing paths; help and version have
  // already returned and need none.
  if (paths.size() != 2) return UsageError("expected INPUT and OUTPUT");
  o.input = paths[0];
  o.output = paths[1];
  return result;
}
