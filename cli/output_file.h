#pragma once

#include <cstdio>
#include <string>

#include "named_stream.h"

// Where the corrected stream goes. A path is written to a temporary file in
// the same folder as the file it names (symbolic links followed) and only
// renamed over it by Commit, so a failed or interrupted run never leaves a
// half-written file under the target name, nor the temporary file. A replaced
// file keeps its permission bits (and owner and group where allowed); one this
// user could not open for writing is refused. "-" is standard output, and an
// existing device or pipe is written as it is: neither can be taken back. So
// is an open descriptor's name (/dev/stdout, /dev/fd/N), appended to.
class OutputFile {
 public:
  explicit OutputFile(const std::string& path);  // throws DataError
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const NamedStream& stream() const { return stream_; }
  void Commit();  // throws DataError

 private:
  void Discard();
  void OpenInPlace(const std::string& path, const char* mode);  // throws DataError

  std::string target_;     // the file replaced: the path with its links followed
  std::string temporary_;  // empty when written in place
  NamedStream stream_{nullptr, ""};
  bool committed_ = false;
};

// Opens INPUT: a path, or "-" for standard input. Throws DataError.
NamedStream OpenInput(const std::string& path);
