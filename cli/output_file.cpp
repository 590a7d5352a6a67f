#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "cli_error.h"

#ifdef _WIN32
#include <io.h>
// Streams are binary: no newline translation on the way in or out.
void SetBinary(std::FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }
int CreateExclusive(const char* path) {
  return _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}
#define fdopen _fdopen
#else
#include <unistd.h>
void SetBinary(std::FILE*) {}
int CreateExclusive(const char* path) { return open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); }
#endif

namespace {
std::string Reason() { return std::strerror(errno); }
}  // namespace

OutputFile::OutputFile(const std::string& path) : path_(path) {
  if (path == "-") {
    SetBinary(stdout);
    stream_ = stdout;
    return;
  }
  // A device or pipe (/dev/null, a FIFO) is written directly: renaming over
  // it would replace the device itself.
  std::error_code error;
  if (std::filesystem::exists(path, error) && !std::filesystem::is_regular_file(path, error)) {
    stream_ = std::fopen(path.c_str(), "wb");
    if (stream_ == nullptr) throw DataError("cannot open output '" + path + "': " + Reason());
    direct_ = true;
    return;
  }
  std::random_device entropy;
  for (int attempt = 0; attempt < 100 && stream_ == nullptr; ++attempt) {
    temporary_ = path + ".tmp-" + std::to_string(entropy() % 1000000);
    const int fd = CreateExclusive(temporary_.c_str());
    if (fd < 0) {
      if (errno == EEXIST) continue;
      throw DataError("cannot create output '" + path + "': " + Reason());
    }
    stream_ = fdopen(fd, "wb");
    if (stream_ == nullptr) throw DataError("cannot create output '" + path + "': " + Reason());
  }
  if (stream_ == nullptr) throw DataError("cannot create output '" + path + "': no free temporary name");
}

OutputFile::~OutputFile() {
  if (committed_ || stream_ == stdout) return;
  if (stream_) std::fclose(stream_);
  if (!direct_) std::remove(temporary_.c_str());
}

void OutputFile::Commit() {
  if (stream_ == stdout) {
    if (std::fflush(stdout) != 0) throw DataError("cannot write output: " + Reason());
    committed_ = true;
    return;
  }
  const bool flushed = std::fflush(stream_) == 0;
  const bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  if (!flushed || !closed) {
    if (!direct_) std::remove(temporary_.c_str());
    throw DataError("cannot write output '" + path_ + "': " + Reason());
  }
  if (direct_) {
    committed_ = true;
    return;
  }
  std::error_code error;
  std::filesystem::rename(temporary_, path_, error);
  if (error) {
    std::remove(temporary_.c_str());
    throw DataError("cannot write output '" + path_ + "': " + error.message());
  }
  committed_ = true;
}

std::FILE* OpenInput(const std::string& path) {
  if (path == "-") {
    SetBinary(stdin);
    return stdin;
  }
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) throw DataError("cannot open input '" + path + "': " + Reason());
  return in;
}
