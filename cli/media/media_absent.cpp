#include "cli_error.h"
#include "media/media_correction.h"

// A build without FFmpeg's libraries (the cross builds) reads Y4M only.
bool MediaFilesSupported() { return false; }

bool IsMediaFile(const NamedStream&) { return false; }

CorrectedStream CorrectMediaFile(const NamedStream& in, const NamedStream&, const CorrectionRun&, const MediaOptions&) {
  throw DataError(in.name + ": this build reads Y4M only");
}
