#include "aviutl2/worker_pool.h"

#include <algorithm>
#include <bit>
#include <type_traits>

// Nothing of the pool may run when the module unloads.
static_assert(std::is_trivially_destructible_v<WorkerPool>);

// The linker's name for this module's own image.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

// A worker's stack: a part keeps its scratch there (tens of KiB).
constexpr SIZE_T kWorkerStack = 1 << 20;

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

DWORD WINAPI WorkerPool::WorkerMain(void* context) {
  auto* pool = static_cast<WorkerPool*>(context);
  AcquireSRWLockExclusive(&pool->lock_);
  pool->Work();
  --pool->living_;
  // From here on this thread touches nothing of the module's but the code
  // that leads into kernel32, which gives back the reference and ends it.
  ReleaseSRWLockExclusive(&pool->lock_);
  FreeLibraryAndExitThread(reinterpret_cast<HMODULE>(&__ImageBase), 0);
}

void WorkerPool::Work() {
  unsigned seen = jobs_;
  ULONGLONG idle_since = GetTickCount64();
  while (!stopping_) {
    if (next_ < parts_) DoParts();
    if (jobs_ != seen) {
      seen = jobs_;
      idle_since = GetTickCount64();
      continue;
    }
    const ULONGLONG idle = GetTickCount64() - idle_since;
    if (idle >= kIdleMilliseconds) return;
    SleepConditionVariableSRW(&work_, &lock_, static_cast<DWORD>(kIdleMilliseconds - idle), 0);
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

void WorkerPool::TopUp() {
  // The handles of threads that have left make room for new ones.
  int kept = 0;
  for (int k = 0; k < held_; ++k) {
    if (WaitForSingleObject(threads_[k], 0) == WAIT_OBJECT_0) {
      CloseHandle(threads_[k]);
    } else {
      threads_[kept++] = threads_[k];
    }
  }
  held_ = kept;
  while (living_ < wanted_ && held_ < kMostThreads) {
    // The thread's reference to the module, taken here: from its first
    // instruction on it runs in the image.
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&WorkerMain), &module)) {
      return;
    }
    HANDLE thread = CreateThread(nullptr, kWorkerStack, WorkerMain, this, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == nullptr) {
      FreeLibrary(module);  // the calling thread runs in the module: the host still holds it
      return;               // fewer threads; the parts still all get done
    }
    threads_[held_++] = thread;
    ++living_;
  }
}

void WorkerPool::Run(int parts, Task task, void* context) {
  Locked hold(lock_);
  if (living_ == 0) wanted_ = std::min(UsableProcessors(), kMostThreads) - 1;
  if (living_ < wanted_) TopUp();
  task_ = task;
  context_ = context;
  parts_ = parts;
  next_ = 0;
  done_parts_ = 0;
  ++jobs_;
  if (living_ > 0) WakeAllConditionVariable(&work_);
  DoParts();
  while (done_parts_ < parts_) SleepConditionVariableSRW(&done_, &lock_, INFINITE, 0);
  parts_ = 0;
  next_ = 0;
}

void WorkerPool::Stop() {
  {
    Locked hold(lock_);
    stopping_ = true;
    WakeAllConditionVariable(&work_);
  }
  // Those still living leave now; each one's handle is signalled once it has
  // given back its reference and is gone. Only Run adds handles.
  for (int k = 0; k < held_; ++k) {
    WaitForSingleObject(threads_[k], INFINITE);
    CloseHandle(threads_[k]);
  }
  Locked hold(lock_);
  held_ = 0;
  wanted_ = 0;
  stopping_ = false;
}
