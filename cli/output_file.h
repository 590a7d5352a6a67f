#pragma once

#include <cstdio>
#include <string>

#include "cli/named_stream.h"
#include "cli/platform/output_target.h"

// Where the corrected stream goes. A path is written to a temporary file in
// the same folder as the file it names (symbolic links followed) and only
// renamed over it by Commit, so a failed or interrupted run never leaves a
// half-written file under the target name, nor the temporary file. A replaced
// file keeps its permission bits (and owner and group where allowed); one this
// user could not open for writing is refused. "-" is standard output, and an
// existing device or pipe is written as it is: neither can be taken back.
// The name of one of this process's descriptors (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N, a link to one) is written through that very descriptor as
// the caller opened it, sharing its offset as "-" does; a descriptor the caller
// did not have open is refused. Whatever is written in place is refused when
// it is the input's own file, or a terminal.
class OutputFile {
 public:
  // Takes the descriptor the path may name: made before the command opens any
  // file of its own, so that a number the command takes later (its input's)
  // is never mistaken for one the caller handed over. Throws DataError.
  explicit OutputFile(const std::string& path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens the output for the opened input, before a byte of either is read
  // or written. Throws DataError.
  void Open(const NamedStream& input);

  const NamedStream& stream() const { return stream_; }
  void Commit();  // throws DataError

 private:
  void Discard();
  void OpenInPlace(const char* mode);                                          // throws DataError
  void RefuseTheInput(int output_descriptor, const NamedStream& input) const;  // throws DataError
  void RefuseATerminal() const;                                                // throws DataError
  // A temporary file beside the target, which takes the target's name at the
  // end; `replaces`: a file is there already. Throws DataError.
  void OpenReplacement(bool replaces);

  NamedStream stream_;
  DescriptorName descriptor_;   // what the path stood for when the command started
  int caller_descriptor_ = -1;  // a duplicate of the caller's, until a stream owns it
  std::string target_;          // the file replaced: the path with its links followed
  std::string temporary_;       // empty when written in place
  bool committed_ = false;
};
