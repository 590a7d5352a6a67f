#pragma once

#include <cstdio>
#include <string>

// What replacing an output file needs from the system, one file per platform.
// Functions that can fail return false with errno set.

// The file a path finally names: symbolic links followed (a dangling link
// names the file it would create); the path itself where there are none.
std::string FollowSymbolicLinks(const std::string& path);

// Whether the path is the name of a descriptor already open in some process
// (/dev/stdout, /dev/fd/N, /proc/PID/fd/N): its link text is no path to follow.
bool NamesOpenDescriptor(const std::string& path);

// Whether this user could open the existing file for writing.
bool CanOpenForWriting(const std::string& path);

// Creates `path` for writing only if it does not exist yet.
std::FILE* CreateExclusive(const std::string& path);

// Gives the new file the replaced one's permission bits, and its owner and
// group where the system allows.
bool KeepModeAndOwner(std::FILE* file, const std::string& replaced);

// The file's bytes on the disk before it is renamed over the target.
bool SyncToDisk(std::FILE* file);

// Streams are binary: no newline translation on the way in or out.
void SetBinary(std::FILE* stream);

// On Ctrl-C, a kill, a closed terminal, SIGQUIT or SIGPIPE, the temporary
// file is removed and the process ends by the same signal. Signals ignored at
// start stay ignored (nohup, a shell's `trap '' PIPE`).
void InstallInterruptCleanup();

// While one of these lives, those signals wait: a temporary file is created
// and remembered, or renamed and forgotten, as one step.
class InterruptsHeld {
 public:
  InterruptsHeld();
  ~InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;

 private:
  unsigned char saved_[128];  // the platform's saved signal mask
};

// The temporary file an interrupt removes; null forgets it. The text is copied.
void RemoveOnInterrupt(const char* temporary, std::FILE* file);
