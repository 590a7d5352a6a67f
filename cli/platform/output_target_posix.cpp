#include "output_target.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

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

sigset_t InterruptSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : kInterrupts) sigaddset(&set, s);
  return set;
}

}  // namespace

bool NamesOpenDescriptor(const std::string& path) {
  if (path == "/dev/stdin" || path == "/dev/stdout" || path == "/dev/stderr") return true;
  const auto starts = [&](const std::string& prefix) { return path.compare(0, prefix.size(), prefix) == 0; };
  if (starts("/dev/fd/")) return true;
  if (!starts("/proc/")) return false;
  const std::size_t slash = path.find('/', 6);
  if (slash == std::string::npos || path.compare(slash, 4, "/fd/") != 0) return false;
  const std::string process = path.substr(6, slash - 6);
  return process == "self" || process == "thread-self" ||
         (!process.empty() && process.find_first_not_of("0123456789") == std::string::npos);
}

std::string FollowSymbolicLinks(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    if (NamesOpenDescriptor(current)) return current;  // its link text ("pipe:[N]") names no file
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
  return current;  // a loop, which the caller's status() has refused already
}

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

void SetBinary(std::FILE*) {}

void InstallInterruptCleanup() {
  for (const int s : kInterrupts) {
    struct sigaction old;
    if (sigaction(s, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = RemoveTemporaryAndEnd;
    sigfillset(&action.sa_mask);
    sigaction(s, &action, nullptr);
  }
}

InterruptsHeld::InterruptsHeld() {
  static_assert(sizeof(sigset_t) <= sizeof(saved_));
  const sigset_t set = InterruptSet();
  pthread_sigmask(SIG_BLOCK, &set, reinterpret_cast<sigset_t*>(saved_));
}

InterruptsHeld::~InterruptsHeld() { pthread_sigmask(SIG_SETMASK, reinterpret_cast<sigset_t*>(saved_), nullptr); }

void RemoveOnInterrupt(const char* temporary, std::FILE*) {
  g_armed = 0;
  if (temporary == nullptr || std::strlen(temporary) > PATH_MAX) return;
  std::strcpy(g_temporary, temporary);
  g_armed = 1;
}
