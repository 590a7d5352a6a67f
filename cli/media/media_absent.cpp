#include <filesystem>
#include <string>

#include "cli/cli_error.h"
#include "cli/media/media_correction.h"

// A build without FFmpeg's libraries (the cross builds) reads Y4M only: an
// input named like a media file is refused as one it cannot read, rather
// than as a Y4M stream gone wrong.
bool IsMediaFile(const NamedStream& in) {
  const std::string extension = std::filesystem::path(in.path).extension().string();
  for (const char* media : {".mp4", ".mkv", ".mov", ".webm", ".avi", ".m4v", ".ts", ".m2ts", ".mxf", ".mts"}) {
    if (extension == media) {
      throw DataError(in.name + " is not a YUV4MPEG2 stream, and this build reads Y4M only (media files need " +
                      "a build with FFmpeg's libraries)");
    }
  }
  return false;
}

// For the linker only: IsMediaFile never says yes here.
CorrectedStream CorrectMediaFile(const NamedStream& in, const NamedStream&, const CorrectionRun&, const MediaOptions&) {
  throw DataError(in.name + ": this build reads Y4M only");
}
