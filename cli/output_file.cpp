#include "cli/output_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "cli/cli_error.h"
#include "cli/platform/output_target.h"

namespace {

std::string Reason() { return std::strerror(errno); }

// ".quenlor-" and six letters or digits in the target's folder: short, so a
// target name of any legal length leaves room for it.
std::string TemporaryName(const std::string& target, std::mt19937& random) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string name = ".quenlor-";
  for (int k = 0; k < 6; ++k) name += kLetters[random() % (sizeof kLetters - 1)];
  const std::filesystem::path folder = std::filesystem::path(target).parent_path();
  return folder.empty() ? name : (folder / name).string();
}

}  // namespace

OutputFile::OutputFile(const std::string& path) : stream_(NamedArgument(path, "output")) {
  InstallInterruptCleanup();
  if (stream_.standard()) {
    if (!StandardOutputIsOpen()) throw DataError("cannot write " + stream_.name + ": " + std::strerror(EBADF));
    return;
  }
  descriptor_ = DescriptorNamedBy(path);
  if (descriptor_.owner != DescriptorName::Owner::kThisProcess) return;
  caller_descriptor_ = DuplicateDescriptor(descriptor_.number);
  if (caller_descriptor_ >= 0) return;
  // Opening the name instead would find whatever the number meant later: the
  // command's own input, say, which would then grow by its own output.
  if (errno == EBADF) {
    throw DataError("cannot open " + stream_.name + ": descriptor " + std::to_string(descriptor_.number) +
                    " is not open");
  }
  throw DataError("cannot open " + stream_.name + ": " + Reason());
}

void OutputFile::Open(const NamedStream& input) {
  if (stream_.standard()) {
    SetBinary(stdout);
    stream_.file = stdout;
    RefuseATerminal();
    RefuseTheInput(DescriptorOf(stream_.file), input);
    return;
  }
  if (caller_descriptor_ >= 0) {
    RefuseTheInput(caller_descriptor_, input);
    if (!OpenForWriting(caller_descriptor_)) {
      throw DataError("cannot open " + stream_.name + ": descriptor " + std::to_string(descriptor_.number) +
                      " is open for reading only");
    }
    stream_.file = WritingStream(caller_descriptor_);
    if (stream_.file == nullptr) throw DataError("cannot open " + stream_.name + ": " + Reason());
    caller_descriptor_ = -1;
    RefuseATerminal();
    return;
  }
  // Another process's descriptor (/proc/PID/fd/N) can only be opened anew:
  // its file is that process's, and appending leaves what it holds.
  if (descriptor_.owner == DescriptorName::Owner::kOtherProcess) {
    OpenInPlace("ab");
    RefuseATerminal();
    RefuseTheInput(DescriptorOf(stream_.file), input);
    return;
  }
  // The kernel follows the links: what the path names decides, and a loop or
  // a folder that is not one is said, not taken for a file that is not there.
  std::error_code error;
  const auto status = std::filesystem::status(stream_.path, error);
  if (error && error != std::errc::no_such_file_or_directory) {
    throw DataError("cannot open " + stream_.name + ": " + error.message());
  }
  const bool exists = std::filesystem::exists(status);
  // A device or pipe (/dev/null, a FIFO) is written directly: renaming over
  // it would replace the device itself.
  if (exists && !std::filesystem::is_regular_file(status)) {
    OpenInPlace("wb");
    RefuseATerminal();
    RefuseTheInput(DescriptorOf(stream_.file), input);
    return;
  }
  OpenReplacement(exists);
}

void OutputFile::OpenReplacement(bool replaces) {
  // The input's own file may be replaced: it is read through the descriptor
  // already open, and the new file takes its name only at the end.
  target_ = FollowSymbolicLinks(stream_.path);
  // Renaming needs only the folder's permission; replacing a file needs the
  // file's, as opening it would.
  if (replaces && !CanOpenForWriting(target_)) throw DataError("cannot replace " + stream_.name + ": " + Reason());

  std::mt19937 random(std::random_device{}());
  for (int attempt = 0; attempt < 100 && stream_.file == nullptr; ++attempt) {
    const std::string name = TemporaryName(target_, random);
    const InterruptsHeld held;
    stream_.file = CreateExclusive(name);
    if (stream_.file == nullptr) {
      if (errno == EEXIST) continue;
      throw DataError("cannot create " + stream_.name + ": " + Reason());
    }
    temporary_ = name;
    stream_.write_back = true;
    RemoveOnInterrupt(temporary_.c_str(), stream_.file);
  }
  if (stream_.file == nullptr) throw DataError("cannot create " + stream_.name + ": no free temporary name");
  if (replaces && !KeepModeAndOwner(stream_.file, target_)) {
    const std::string reason = Reason();
    Discard();
    throw DataError("cannot keep the permissions of " + stream_.name + ": " + reason);
  }
}

void OutputFile::OpenInPlace(const char* mode) {
  stream_.file = std::fopen(stream_.path.c_str(), mode);
  if (stream_.file == nullptr) throw DataError("cannot open " + stream_.name + ": " + Reason());
}

// Video poured into a terminal is noise that may leave it in a strange state,
// as gzip says of its own output.
void OutputFile::RefuseATerminal() const {
  if (IsTerminalDescriptor(DescriptorOf(stream_.file))) {
    throw DataError("not writing binary video to a terminal (" + stream_.name +
                    "); give a file, or a pipe to the next program");
  }
}

// What is written in place cannot wait for the end: the input's own file
// would be read back as it grows, or overwritten before it is read.
void OutputFile::RefuseTheInput(int output_descriptor, const NamedStream& input) const {
  if (SameFile(output_descriptor, DescriptorOf(input.file))) throw DataError(input.name + " is the " + stream_.name);
}

OutputFile::~OutputFile() {
  if (!committed_) Discard();
}

void OutputFile::Discard() {
  if (caller_descriptor_ >= 0) {
    CloseDescriptor(caller_descriptor_);
    caller_descriptor_ = -1;
  }
  if (stream_.file == nullptr || stream_.file == stdout) return;
  const InterruptsHeld held;
  if (!temporary_.empty()) RemoveOnInterrupt(temporary_.c_str(), nullptr);  // closed here, not by a handler
  std::fclose(stream_.file);
  stream_.file = nullptr;
  if (!temporary_.empty()) {
    std::remove(temporary_.c_str());
    RemoveOnInterrupt(nullptr, nullptr);
  }
}

void OutputFile::Commit() {
  const auto fail = [this](const std::string& reason) {
    Discard();
    return DataError("cannot write " + stream_.name + " at the end: " + reason);
  };
  if (stream_.file == stdout) {
    if (std::fflush(stdout) != 0) throw fail(Reason());
    committed_ = true;
    return;
  }
  if (std::fflush(stream_.file) != 0) throw fail(Reason());
  if (!temporary_.empty() && !SyncToDisk(stream_.file)) throw fail(Reason());
  {
    const InterruptsHeld held;
    if (!temporary_.empty()) RemoveOnInterrupt(temporary_.c_str(), nullptr);
    const bool closed = std::fclose(stream_.file) == 0;
    const std::string reason = Reason();
    stream_.file = nullptr;
    if (!closed) {
      if (!temporary_.empty()) std::remove(temporary_.c_str());
      RemoveOnInterrupt(nullptr, nullptr);
      throw DataError("cannot write " + stream_.name + " at the end: " + reason);
    }
  }
  if (!temporary_.empty()) {
    const InterruptsHeld held;
    const bool renamed = RenameOver(temporary_, target_);
    const std::string reason = Reason();
    if (!renamed) std::remove(temporary_.c_str());
    RemoveOnInterrupt(nullptr, nullptr);
    if (!renamed) throw DataError("cannot write " + stream_.name + " at the end: " + reason);
  }
  committed_ = true;
}
