#include "cli/platform/output_target.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

// Ctrl-C and Ctrl-Break come on a thread of their own, so what it reads is
// atomic. Windows removes only a closed file; the handler closes the
// descriptor alone, as the writer thread may be inside fwrite on the FILE.
char g_temporary[4096];
std::atomic<std::FILE*> g_file{nullptr};
std::atomic<bool> g_armed{false};

extern "C" void RemoveTemporaryAndEnd(int signal_number) {
  if (g_armed.load()) {
    std::FILE* const file = g_file.load();
    if (file != nullptr) _close(_fileno(file));
    std::remove(g_temporary);
  }
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

}  // namespace

// Windows has no names for descriptors: every path is a file or a device.
DescriptorName DescriptorNamedBy(const std::string&) { return DescriptorName{}; }

std::string FollowSymbolicLinks(const std::string& path) { return path; }

int DuplicateDescriptor(int number) { return _dup(number); }

bool OpenForWriting(int) { return true; }

std::FILE* WritingStream(int descriptor) { return _fdopen(descriptor, "wb"); }

void CloseDescriptor(int descriptor) { _close(descriptor); }

int DescriptorOf(std::FILE* stream) { return _fileno(stream); }

// A process started without standard output has no descriptor there (-2).
bool StandardOutputIsOpen() { return _fileno(stdout) >= 0; }

uint64_t StandardInputBytesLeft() {
  const int descriptor = _fileno(stdin);
  struct _stati64 st;
  if (descriptor < 0 || _fstati64(descriptor, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) return 0;
  const __int64 at = _lseeki64(descriptor, 0, SEEK_CUR);
  return at >= 0 && at < st.st_size ? static_cast<uint64_t>(st.st_size - at) : 0;
}

// The volume and the file index are what Windows gives for "the same file"
// (st_ino is always 0 there). Only files on a disk have them: two consoles
// or pipes are never taken for one.
bool SameFile(int a, int b) {
  BY_HANDLE_FILE_INFORMATION ia, ib;
  const auto info = [](int descriptor, BY_HANDLE_FILE_INFORMATION* out) {
    const intptr_t value = _get_osfhandle(descriptor);
    if (value == -1) return false;
    const HANDLE handle = reinterpret_cast<HANDLE>(value);
    return GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, out) != 0;
  };
  return info(a, &ia) && info(b, &ib) && ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

bool IsTerminalDescriptor(int descriptor) {
  const intptr_t value = _get_osfhandle(descriptor);
  DWORD mode = 0;
  return value != -1 && GetConsoleMode(reinterpret_cast<HANDLE>(value), &mode) != 0;
}

// MoveFileEx replaces the target where rename() would refuse it; the target
// must not be open without FILE_SHARE_DELETE (the command closes its input
// first). Its errors are given as errno, as the rest of the file does.
bool RenameOver(const std::string& from, const std::string& to) {
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) return true;
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: errno = ENOSPC; break;
    case ERROR_NOT_SAME_DEVICE: errno = EXDEV; break;
    default: errno = EACCES; break;  // denied, shared, a folder in the way
  }
  return false;
}

bool CanOpenForWriting(const std::string& path) { return _access(path.c_str(), 2) == 0; }

std::FILE* CreateExclusive(const std::string& path) {
  const int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  std::FILE* file = _fdopen(fd, "wb");
  if (file == nullptr) {
    _close(fd);
    std::remove(path.c_str());
  }
  return file;
}

bool KeepModeAndOwner(std::FILE*, const std::string&) { return true; }  // a writable file has nothing more to keep

bool SyncToDisk(std::FILE* file) { return _commit(_fileno(file)) == 0; }

// Windows writes dirty pages back on its own within a second or so, and has
// no call that starts it without waiting.
void StartWriteBack(std::FILE*) {}

void SetBinary(std::FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }

void InstallInterruptCleanup() {
  for (const int s : {SIGINT, SIGTERM, SIGBREAK, SIGABRT}) {
    const auto old = std::signal(s, RemoveTemporaryAndEnd);
    if (old != SIG_DFL && old != RemoveTemporaryAndEnd) std::signal(s, old);  // ignored, or someone's own
  }
}

InterruptsHeld::InterruptsHeld() {}
InterruptsHeld::~InterruptsHeld() {}

void RemoveOnInterrupt(const char* temporary, std::FILE* file) {
  g_armed.store(false);
  if (temporary == nullptr || std::strlen(temporary) >= sizeof g_temporary) return;
  std::strcpy(g_temporary, temporary);
  g_file.store(file);
  g_armed.store(true);
}
