#pragma once

#include <cstddef>
#include <cstdint>

// A thread of our own with a small stack. std::thread takes the
// system's default stack (8 MiB of address space on Linux), so that under a
// limit on the address space a few dozen threads would spend it on stacks the
// work never uses: the workers keep little on their stacks and take no memory
// of their own.
class WorkerThread {
 public:
  WorkerThread() = default;
  ~WorkerThread();  // joins a thread still running
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Runs body(context) on a new thread; false when the system will not make
  // one (a limit on processes or memory), and then nothing runs.
  bool Start(void (*body)(void*), void* context);
  bool running() const { return running_; }
  void Join();

 private:
  std::uintptr_t handle_ = 0;
  bool running_ = false;
};

// Threads whose stack is this small; more under the sanitizers, whose frames
// are larger.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr std::size_t kWorkerStackBytes = std::size_t{8} << 20;
#else
inline constexpr std::size_t kWorkerStackBytes = std::size_t{256} << 10;
#endif

// Keeps the C library's heaps per thread from taking address space of their
// own (glibc reserves 64 MiB for each thread that allocates); once, before any
// thread starts.
void LimitPerThreadHeaps();
