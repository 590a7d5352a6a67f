#include "cli/platform/output_target.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

namespace {

// Signals that come from outside, at any moment, and end the process by
// default: these are held while a temporary file is made or renamed.
constexpr int kInterrupts[] = {
    SIGHUP, SIGINT, SIGQUIT,   SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
#ifdef __linux__
    SIGIO,  SIGPWR, SIGSTKFLT,  // elsewhere SIGIO is ignored by default, and the others do not exist
#endif
};

// Faults of the process itself, which end it by default as well: handled, but
// never held (a fault that is blocked kills at once, without the handler).
constexpr int kFaults[] = {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV, SIGSYS, SIGTRAP};

// Read by the handler, so fixed storage and a flag it can trust.
char g_temporary[PATH_MAX + 1];
volatile sig_atomic_t g_armed = 0;

extern "C" void RemoveTemporaryAndEnd(int signal_number) {
  if (g_armed) unlink(g_temporary);
  // Default action, then the signal again: it is delivered as the handler
  // returns, so the shell sees 128 + N.
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

std::vector<int> InterruptSignals() {
  std::vector<int> signals(std::begin(kInterrupts), std::end(kInterrupts));
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) signals.push_back(s);  // all end the process by default
  return signals;
}

sigset_t InterruptSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : InterruptSignals()) sigaddset(&set, s);
  return set;
}

void TakeOver(int s) {
  struct sigaction old;
  if (sigaction(s, nullptr, &old) != 0) return;
  const bool ours = !(old.sa_flags & SA_SIGINFO) && old.sa_handler == RemoveTemporaryAndEnd;
  if (!ours && ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL)) return;  // ignored, or someone's own
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = RemoveTemporaryAndEnd;
  sigfillset(&action.sa_mask);
  sigaction(s, &action, nullptr);
}

// Digits naming a descriptor, as the system spells them ("3", never "03").
int DescriptorNumber(const std::string& text) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return -1;
  if (text.size() > 1 && text[0] == '0') return -1;
  return std::atoi(text.c_str());
}

// The process whose descriptor table a folder is: /proc/PID/fd or
// /proc/PID/task/TID/fd, after its links are resolved; 0 for any other folder.
long ProcessOfDescriptorFolder(const std::string& folder) {
  char real[PATH_MAX];
  if (realpath(folder.c_str(), real) == nullptr) return 0;
  const std::string path = real;
  if (path.compare(0, 6, "/proc/") != 0) return 0;
  const std::size_t slash = path.find('/', 6);
  if (slash == std::string::npos) return 0;
  const int process = DescriptorNumber(path.substr(6, slash - 6));
  if (process <= 0) return 0;
  const std::string rest = path.substr(slash);
  if (rest == "/fd") return process;
  if (rest.compare(0, 6, "/task/") != 0) return 0;
  const std::size_t tail = rest.find('/', 6);
  if (tail == std::string::npos || rest.substr(tail) != "/fd" || DescriptorNumber(rest.substr(6, tail - 6)) <= 0) {
    return 0;
  }
  return process;
}

// This process as /proc numbers it: in a PID namespace that sees its
// parent's /proc, that is the parent's number for it, not getpid().
long ProcessInProc() {
  char self[32];
  const ssize_t n = readlink("/proc/self", self, sizeof self - 1);
  if (n <= 0) return static_cast<long>(getpid());
  self[n] = '\0';
  const int process = DescriptorNumber(self);
  return process > 0 ? process : static_cast<long>(getpid());
}

// The descriptor a path names by itself, without following a link of its own.
DescriptorName DescriptorEntry(const std::string& path) {
  DescriptorName name;
  const auto own = [&](int number) {
    name.owner = DescriptorName::Owner::kThisProcess;
    name.number = number;
    return name;
  };
  if (path == "/dev/stdin") return own(0);
  if (path == "/dev/stdout") return own(1);
  if (path == "/dev/stderr") return own(2);
  const std::size_t slash = path.rfind('/');
  const int number = DescriptorNumber(slash == std::string::npos ? path : path.substr(slash + 1));
  if (number < 0) return name;
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  if (folder == "/dev/fd") return own(number);  // where /dev/fd is a file system of its own, not a link into /proc
  const long process = ProcessOfDescriptorFolder(folder);
  if (process == 0) return name;
  if (process == ProcessInProc()) return own(number);
  name.owner = DescriptorName::Owner::kOtherProcess;
  name.number = number;
  return name;
}

// Follows links until a descriptor's name or a path that is no link.
std::string Follow(const std::string& path, DescriptorName* descriptor) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    const DescriptorName entry = DescriptorEntry(current);
    if (entry.owner != DescriptorName::Owner::kNone) {
      if (descriptor != nullptr) *descriptor = entry;
      return current;
    }
    char target[PATH_MAX + 1];
    const ssize_t n = readlink(current.c_str(), target, PATH_MAX);
    if (n < 0) return current;  // not a link (or not there): this is the file
    std::string next(target, static_cast<std::size_t>(n));
    if (next[0] != '/') {
      const std::size_t slash = current.rfind('/');
      if (slash != std::string::npos) next = current.substr(0, slash + 1) + next;
    }
    current = next;
  }
  return current;  // a loop, which the caller's status() refuses
}

}  // namespace

DescriptorName DescriptorNamedBy(const std::string& path) {
  DescriptorName name;
  Follow(path, &name);
  return name;
}

std::string FollowSymbolicLinks(const std::string& path) { return Follow(path, nullptr); }

int DuplicateDescriptor(int number) { return fcntl(number, F_DUPFD_CLOEXEC, 0); }

bool OpenForWriting(int descriptor) {
  const int flags = fcntl(descriptor, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
}

// "w" truncates nothing through fdopen, and unlike "a" leaves the caller's
// file's O_APPEND flag as it was: both share that flag.
std::FILE* WritingStream(int descriptor) { return fdopen(descriptor, "wb"); }

void CloseDescriptor(int descriptor) { close(descriptor); }

int DescriptorOf(std::FILE* stream) { return fileno(stream); }

bool StandardOutputIsOpen() { return fcntl(STDOUT_FILENO, F_GETFL) != -1; }

uint64_t StandardInputBytesLeft() {
  struct stat st;
  if (fstat(STDIN_FILENO, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  const off_t at = lseek(STDIN_FILENO, 0, SEEK_CUR);
  return at >= 0 && at < st.st_size ? static_cast<uint64_t>(st.st_size - at) : 0;
}

bool SameFile(int a, int b) {
  struct stat sa, sb;
  if (fstat(a, &sa) != 0 || fstat(b, &sb) != 0) return false;
  // Two nodes of one block device are the same bytes.
  if (S_ISBLK(sa.st_mode) && S_ISBLK(sb.st_mode)) return sa.st_rdev == sb.st_rdev;
  if (sa.st_dev != sb.st_dev || sa.st_ino != sb.st_ino) return false;
  // A terminal's or a socket's two directions are separate streams (socat and
  // inetd hand one socket over as both), and a device such as /dev/null holds
  // nothing to overwrite: only what stores bytes, or carries them back, counts.
  return S_ISREG(sa.st_mode) || S_ISBLK(sa.st_mode) || S_ISFIFO(sa.st_mode);
}

bool IsTerminalDescriptor(int descriptor) { return isatty(descriptor) != 0; }

bool RenameOver(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

bool CanOpenForWriting(const std::string& path) { return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0; }

std::FILE* CreateExclusive(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    const int error = errno;
    close(fd);
    unlink(path.c_str());
    errno = error;
  }
  return file;
}

bool KeepModeAndOwner(std::FILE* file, const std::string& replaced) {
  struct stat st;
  if (stat(replaced.c_str(), &st) != 0) return false;
  const int fd = fileno(file);
  // Owner first: a change of owner clears the set-id bits the mode restores.
  // A user who may not give the file away keeps at least its group if allowed.
  if (fchown(fd, st.st_uid, st.st_gid) != 0) (void)fchown(fd, static_cast<uid_t>(-1), st.st_gid);
  return fchmod(fd, st.st_mode & 07777) == 0;
}

bool SyncToDisk(std::FILE* file) { return fsync(fileno(file)) == 0; }

void StartWriteBack(std::FILE* file) {
#ifdef SYNC_FILE_RANGE_WRITE
  // The whole file: pages already on their way are left as they are.
  sync_file_range(fileno(file), 0, 0, SYNC_FILE_RANGE_WRITE);
#else
  (void)file;  // elsewhere the final flush does it all
#endif
}

void SetBinary(std::FILE*) {}

void InstallInterruptCleanup() {
  for (const int s : InterruptSignals()) TakeOver(s);
  for (const int s : kFaults) TakeOver(s);
}

InterruptsHeld::InterruptsHeld() {
  static_assert(sizeof(sigset_t) <= sizeof(saved_) && alignof(sigset_t) <= alignof(std::max_align_t),
                "the saved mask fits its storage");
  const sigset_t set = InterruptSet();
  pthread_sigmask(SIG_BLOCK, &set, new (saved_) sigset_t);
}

InterruptsHeld::~InterruptsHeld() {
  pthread_sigmask(SIG_SETMASK, std::launder(reinterpret_cast<sigset_t*>(saved_)), nullptr);
}

void RemoveOnInterrupt(const char* temporary, std::FILE*) {
  g_armed = 0;
  if (temporary == nullptr || std::strlen(temporary) > PATH_MAX) return;
  std::strcpy(g_temporary, temporary);
  g_armed = 1;
}
