/*
 * Run posts a job under lock_, wakes the sleeping workers and takes parts beside them; parts are
 * claimed under the lock and run outside it. Run returns once the last part is done, so the
 * context need only outlive that call. Run and Stop use threads_ without the lock, so calls to
 * them must not overlap.
 */
#include "worker_pool.h"

#include <algorithm>
#include <bit>
#include <new>

namespace {

// A worker's stack: a part keeps its scratch there (tens of KiB).
constexpr SIZE_T kWorkerStack = 1 << 20;
// The affinity mask names at most 64 processors (one processor group).
constexpr int kMostThreads = 64;

class Locked {
 public:
  explicit Locked(SRWLOCK& lock) : lock_(lock) { AcquireSRWLockExclusive(&lock_); }
  ~Locked() { ReleaseSRWLockExclusive(&lock_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  SRWLOCK& lock_;
};

}  // namespace

int UsableProcessors() {
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    return std::popcount(static_cast<unsigned long long>(process));
  }
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return std::max<int>(1, static_cast<int>(info.dwNumberOfProcessors));
}

DWORD WINAPI WorkerPool::WorkerMain(void* pool) {
  static_cast<WorkerPool*>(pool)->Work();
  return 0;
}

void WorkerPool::Work() {
  Locked hold(lock_);
  for (;;) {
    while (!stopping_ && next_ >= parts_) SleepConditionVariableSRW(&work_, &lock_, INFINITE, 0);
    if (stopping_) return;
    DoParts();
  }
}

void WorkerPool::DoParts() {
  while (next_ < parts_) {
    const int part = next_++;
    // Copied while the lock is held, as the task runs without it.
    const Task task = task_;
    void* const context = context_;
    ReleaseSRWLockExclusive(&lock_);
    task(context, part);
    AcquireSRWLockExclusive(&lock_);
    if (++done_parts_ == parts_) WakeAllConditionVariable(&done_);
  }
}

void WorkerPool::Start() {
  // The caller is the missing one: 8 processors give 7 threads.
  const int wanted = std::min(UsableProcessors(), kMostThreads) - 1;
  try {
    // Reserved up front, so that push_back cannot throw and lose a running thread's handle.
    threads_.reserve(static_cast<std::size_t>(std::max(wanted, 0)));
  } catch (const std::bad_alloc&) {
    return;  // the calling thread does the parts
  }
  for (int k = 0; k < wanted; ++k) {
    HANDLE thread = CreateThread(nullptr, kWorkerStack, WorkerMain, this, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == nullptr) break;  // fewer threads; the parts still all get done
    threads_.push_back(thread);
  }
}

void WorkerPool::Run(int parts, Task task, void* context) {
  if (threads_.empty()) Start();
  Locked hold(lock_);
  task_ = task;
  context_ = context;
  parts_ = parts;
  next_ = 0;
  done_parts_ = 0;
  if (!threads_.empty()) WakeAllConditionVariable(&work_);
  DoParts();
  while (done_parts_ < parts_) SleepConditionVariableSRW(&done_, &lock_, INFINITE, 0);
  // Back to 0 of 0, so a worker waking late goes back to sleep.
  parts_ = 0;
  next_ = 0;
}

void WorkerPool::Stop() {
  if (threads_.empty()) return;
  {
    // Let go before the joins: a worker needs the lock to wake and see stopping_.
    Locked hold(lock_);
    stopping_ = true;
    WakeAllConditionVariable(&work_);
  }
  for (HANDLE thread : threads_) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
  threads_.clear();
  // Otherwise threads started by a later Run would exit at once.
  stopping_ = false;
}
