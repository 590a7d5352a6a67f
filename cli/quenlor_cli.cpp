#include "cli/quenlor_cli.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include "cli/cli_error.h"
#include "core/correction_setting.h"
#include "core/cpu_level.h"
#include "cli/escaped_text.h"
#include "cli/input_file.h"
#include "cli/options.h"
#include "threads/platform/worker_thread.h"
#include "cli/output_file.h"
#include "cli/progress.h"
#include "cli/readout_utf8.h"
#include "cli/media/media_correction.h"
#include "cli/stream_correction.h"
#include "cli/usable_cpus.h"

#ifndef QUENLOR_VERSION
#error "QUENLOR_VERSION must be defined by the build"
#endif

namespace {

// A regular file that is no YUV4MPEG2 stream and that libav recognises.
// Standard input and raw frames are always what they were.
bool IsMediaInput(const InputFile& file, const Options& o) {
  if (o.raw_yc || !file.regular_file()) return false;
  const NamedStream& input = file.stream();
  char magic[9] = {};
  const std::size_t got = std::fread(magic, 1, sizeof magic, input.file);
  std::rewind(input.file);
  if (got == sizeof magic && std::memcmp(magic, "YUV4MPEG2", sizeof magic) == 0) return false;
  return IsMediaFile(input);
}

// Said once at the end, even with --quiet: it is about the data.
void ReportSamplesAboveMaximum(const CorrectedStream& stream) {
  if (stream.samples_above_maximum == 0) return;
  std::fprintf(stderr, "quenlor: %llu chroma samples were above %u, the maximum at %d bits, and were read as %u\n",
               static_cast<unsigned long long>(stream.samples_above_maximum), static_cast<unsigned>(stream.maximum),
               stream.bits, static_cast<unsigned>(stream.maximum));
}

int Run(const Options& o, std::optional<Progress>& progress) {
  // First of all: a descriptor's name is the caller's descriptor only while
  // the command has opened nothing that could take its number.
  OutputFile out(o.output);
  // QUENLOR_CPU forces the CPU level of every kernel, so that tests can run each.
  std::string level_error;
  const std::optional<CpuLevel> level = ParseCpuLevel(std::getenv("QUENLOR_CPU"), &level_error);
  if (!level) throw DataError("QUENLOR_CPU=" + level_error);
  const CorrectionSetting setting = CorrectionSettingOfTag(o.tag);
  if (!o.quiet) {
    const bool japanese = JapaneseMessages(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    // With keyframes, the first key's readout and each later key's angle.
    std::string readout = ReadoutUtf8(o.keyframes.empty() ? setting.tag : o.keyframes[0].tag, japanese);
    for (std::size_t k = 1; k < o.keyframes.size(); ++k) {
      char angle[32];
      std::snprintf(angle, sizeof angle, " \xE2\x86\x92 %3.1f\xC2\xB0", ReadoutDegrees(o.keyframes[k].tag));  // → a°
      readout += angle;
    }
    std::fprintf(stderr, "%s\n", readout.c_str());
  }

  InputFile in(o.input);
  if (!o.quiet && IsTerminal(stderr)) progress.emplace(stderr, in.Bytes());
  CorrectionRun run;
  run.setting = setting;
  run.keyframes = o.keyframes;
  run.cpu_level = *level;
  run.use_memo = !o.no_memo;
  run.threads = o.threads > 0 ? o.threads : UsableCpus();
  run.keep_partial = o.keep_partial;
  run.progress = progress ? &*progress : nullptr;

  in.Open();
  const NamedStream& input = in.stream();
  const bool media = IsMediaInput(in, o);
  if (!media && (!o.codec.empty() || !o.codec_options.empty() || o.stream >= 0)) {
    throw DataError("--codec, --codec-options and --stream are for media files; " + input.name + " is not one");
  }
  if (media && out.stream().standard()) {
    throw DataError("a media file's output needs a file name, whose extension chooses the container");
  }
  out.Open(input);
  CorrectedStream stream;
  try {
    if (media) {
      stream = CorrectMediaFile(input, out.stream(), run, MediaOptions{o.codec, o.codec_options, o.stream});
    } else if (o.raw_yc) {
      stream = CorrectRawYcStream(input, out.stream(), *o.raw_yc, run);
    } else {
      stream = CorrectY4mStream(input, out.stream(), run);
    }
  } catch (const TruncatedInput&) {
    // The whole frames are kept under the target's name; the run still fails.
    if (o.keep_partial) {
      in.Close();
      out.Commit();
    }
    throw;
  }
  // Read to its end: closed before the output may take its name, which
  // Windows refuses while the file is open.
  in.Close();
  out.Commit();
  if (progress) progress->Finish(stream.frames);
  ReportSamplesAboveMaximum(stream);
  return 0;
}

}  // namespace

int RunQuenlor(const std::vector<std::string>& args) {
  const ParsedCommandLine command = ParseCommandLine(args);
  switch (command.kind) {
    case ParsedCommandLine::Kind::kHelp: std::fputs(kUsage, stdout); return 0;
    case ParsedCommandLine::Kind::kVersion: std::printf("quenlor %s\n", QUENLOR_VERSION); return 0;
    case ParsedCommandLine::Kind::kUsageError:
      // It quotes what was typed as it was: escaped here, where it is shown.
      std::fprintf(stderr, "quenlor: %s (see quenlor --help)\n", EscapedText(command.error).c_str());
      return 2;
    case ParsedCommandLine::Kind::kRun: break;
  }
  LimitPerThreadHeaps();
  std::optional<Progress> progress;
  try {
    return Run(command.options, progress);
  } catch (const std::bad_alloc&) {
    if (progress) progress->EndLine();
    std::fprintf(stderr, "quenlor: not enough memory for a frame of this size\n");
  } catch (const std::exception& error) {
    // Bad input or output (DataError), and anything else the library throws:
    // one line, and the output's temporary file gone, rather than an abort.
    if (progress) progress->EndLine();
    // Escaped here, whoever made the text: it may quote the QUENLOR_CPU value,
    // an encoder's option or a library's path as they are (a file's name,
    // escaped when the argument was named, passes unchanged).
    std::fprintf(stderr, "quenlor: %s\n", EscapedText(error.what()).c_str());
  }
  return 1;
}
