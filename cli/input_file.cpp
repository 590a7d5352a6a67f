/*
 * Looks at the input path when constructed, opens it later and closes it at the end, with standard
 * input handled as a stream that is borrowed. The file type found at the start decides whether
 * Open refuses a folder and whether Bytes asks for a size.
 */
#include "cli/input_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/cli_error.h"
#include "cli/platform/output_target.h"

InputFile::InputFile(const std::string& path) : stream_(NamedArgument(path, "input")) {
  if (stream_.standard()) return;
  std::error_code error;
  // With an error code, status does not throw: a path it cannot look at is simply not regular, and
  // fopen gives the reason later.
  type_ = std::filesystem::status(path, error).type();
}

void InputFile::Open() {
  if (stream_.standard()) {
    SetBinary(stdin);
    stream_.file = stdin;
    return;
  }
  // Said as a folder: on Linux one opens, and fails only when it is read.
  if (type_ == std::filesystem::file_type::directory) {
    throw DataError("cannot read " + stream_.name + ": " + std::strerror(EISDIR));
  }
  stream_.file = std::fopen(stream_.path.c_str(), "rb");
  if (stream_.file == nullptr) throw DataError("cannot open " + stream_.name + ": " + std::strerror(errno));
}

void InputFile::Close() {
  // Standard input is only let go of, not closed.
  if (stream_.file != nullptr && stream_.file != stdin) std::fclose(stream_.file);
  stream_.file = nullptr;
}

uint64_t InputFile::Bytes() const {
  if (stream_.standard()) return StandardInputBytesLeft();
  if (!regular_file()) return 0;
  std::error_code error;
  const auto size = std::filesystem::file_size(stream_.path, error);
  return error ? 0 : static_cast<uint64_t>(size);
}
