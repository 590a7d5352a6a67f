#include "threads/platform/worker_thread.h"

#include <process.h>
#include <windows.h>

#include <new>

namespace {

struct StartRecord {
  void (*body)(void*);
  void* context;
};

unsigned __stdcall Trampoline(void* start) {
  const StartRecord s = *static_cast<StartRecord*>(start);
  delete static_cast<StartRecord*>(start);
  s.body(s.context);
  return 0;
}

}  // namespace

bool WorkerThread::Start(void (*body)(void*), void* context) {
  if (running_) return false;
  auto* start = new (std::nothrow) StartRecord{body, context};
  if (start == nullptr) return false;
  // The size is what the thread reserves of the address space, not the
  // default commit of the executable's header.
  const std::uintptr_t thread = _beginthreadex(nullptr, static_cast<unsigned>(kWorkerStackBytes), Trampoline, start,
                                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == 0) {
    delete start;
    return false;
  }
  handle_ = thread;
  running_ = true;
  return true;
}

void WorkerThread::Join() {
  if (!running_) return;
  const HANDLE thread = reinterpret_cast<HANDLE>(handle_);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  running_ = false;
}

WorkerThread::~WorkerThread() { Join(); }

// The Windows heap has no per-thread arenas to bound.
void LimitPerThreadHeaps() {}
