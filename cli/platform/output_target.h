#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// What writing the output needs from the system, one file per platform.
// Functions that can fail return false (or null, or -1) with errno set.

// A path that stands for a descriptor rather than a file: /dev/stdin,
// /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N, /proc/<this process>/fd/N
// (and a symbolic link to any of them) are this process's descriptor N;
// /proc/<another process>/fd/N is that process's. Such a name's link text
// ("pipe:[N]", or the file the descriptor once had open) is no path to follow.
struct DescriptorName {
  enum class Owner { kNone, kThisProcess, kOtherProcess } owner = Owner::kNone;
  int number = -1;
};
DescriptorName DescriptorNamedBy(const std::string& path);

// The file a path finally names: symbolic links followed (a dangling link
// names the file it would create); the path itself where there are none.
std::string FollowSymbolicLinks(const std::string& path);

// This process's descriptor `number` duplicated, sharing its open file and
// offset (as a shell's 1>&N would), or -1 when it is not open (EBADF).
int DuplicateDescriptor(int number);

// Whether a descriptor was opened for writing.
bool OpenForWriting(int descriptor);

// A stream writing through the descriptor, which then belongs to it.
std::FILE* WritingStream(int descriptor);

void CloseDescriptor(int descriptor);

// The descriptor under a stream.
int DescriptorOf(std::FILE* stream);

// What is left to read of standard input when it is a file (`- < file`):
// its size past the current offset; 0 when that is not known.
uint64_t StandardInputBytesLeft();

// Whether the process was given a standard output: where it was closed, the
// number is free, and the first file opened would take it.
bool StandardOutputIsOpen();

// Whether two open descriptors are the same file (its device and inode), one
// whose writing would change what the other reads: a regular file, a block
// device, a pipe. A terminal, a socket or a character device is not counted.
bool SameFile(int a, int b);

// Whether a descriptor is a terminal (on Windows a console: the NUL device,
// a character device too, is no terminal).
bool IsTerminalDescriptor(int descriptor);

// Renames `from` to `to` in one step, replacing the file there (on Windows
// too, where a plain rename refuses an existing target).
bool RenameOver(const std::string& from, const std::string& to);

// Whether this user could open the existing file for writing.
bool CanOpenForWriting(const std::string& path);

// Creates `path` for writing only if it does not exist yet.
std::FILE* CreateExclusive(const std::string& path);

// Gives the new file the replaced one's permission bits, and its owner and
// group where the system allows.
bool KeepModeAndOwner(std::FILE* file, const std::string& replaced);

// The file's bytes on the disk before it is renamed over the target.
bool SyncToDisk(std::FILE* file);

// Asks the system to start writing what the file holds so far to the disk,
// without waiting for it: a hint, whose failure SyncToDisk reports if it matters.
void StartWriteBack(std::FILE* file);

// Streams are binary: no newline translation on the way in or out.
void SetBinary(std::FILE* stream);

// On every signal whose default is to end the process (Ctrl-C, a kill, a
// closed terminal, SIGPIPE, a limit's SIGXFSZ or SIGXCPU, alarms and user
// signals, a crash), the temporary file is removed and the process ends by
// the same signal. Only signals left at their default are taken over: one
// ignored at start stays ignored (nohup, a shell's `trap '' PIPE`), and one
// with a handler of its own (a sanitizer's) keeps it.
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
  // The platform's saved signal mask, made in place (its header is not
  // included here); the platform's file checks that it fits.
  alignas(std::max_align_t) unsigned char saved_[128];
};

// The temporary file an interrupt removes; null forgets it. The text is copied.
void RemoveOnInterrupt(const char* temporary, std::FILE* file);
