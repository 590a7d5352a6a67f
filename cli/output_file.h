#pragma once

#include <cstdio>
#include <string>

// Where the corrected stream goes. A path is written to a temporary file
// beside it and only renamed into place by Commit, so a failed run never
// leaves a half-written file under the target name. "-" is standard output,
// and an existing device or pipe is written as it is: neither can be taken back.
class OutputFile {
 public:
  explicit OutputFile(const std::string& path);  // throws DataError
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  std::FILE* stream() const { return stream_; }
  void Commit();  // throws DataError

 private:
  std::string path_;
  std::string temporary_;
  std::FILE* stream_ = nullptr;
  bool direct_ = false;  // a device or pipe: no temporary file
  bool committed_ = false;
};

// Opens INPUT: a path, or "-" for standard input. Throws DataError.
std::FILE* OpenInput(const std::string& path);
