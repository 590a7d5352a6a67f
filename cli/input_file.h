#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "cli/named_stream.h"

// INPUT: a path, or "-" for standard input. Named and looked at once, when
// the run needs to know what it is, and opened after: a folder is refused
// with the reason, and only a regular file may be a media file or have a
// size that progress can show.
class InputFile {
 public:
  explicit InputFile(const std::string& path);  // opens nothing
  ~InputFile() { Close(); }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  void Open();   // throws DataError
  void Close();  // a second time, or before Open, does nothing

  const NamedStream& stream() const { return stream_; }
  // A regular file once its links are followed; standard input is none.
  bool regular_file() const { return type_ == std::filesystem::file_type::regular; }
  // What there is to read: a regular file's size, or what is left of
  // standard input when it is one; 0 when that is not known.
  uint64_t Bytes() const;

 private:
  NamedStream stream_;
  std::filesystem::file_type type_ = std::filesystem::file_type::none;
};
