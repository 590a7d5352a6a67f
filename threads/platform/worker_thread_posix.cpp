#include "threads/platform/worker_thread.h"

#include <pthread.h>

#include <cstring>
#include <new>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

struct StartRecord {
  void (*body)(void*);
  void* context;
};

void* Trampoline(void* start) {
  const StartRecord s = *static_cast<StartRecord*>(start);
  delete static_cast<StartRecord*>(start);
  s.body(s.context);
  return nullptr;
}

}  // namespace

static_assert(sizeof(pthread_t) <= sizeof(std::uintptr_t), "a thread's handle fits the room kept for it");

bool WorkerThread::Start(void (*body)(void*), void* context) {
  if (running_) return false;
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_attr_setstacksize(&attributes, kWorkerStackBytes);
  // Taken here on the calling thread, freed by the new one before its body.
  auto* start = new (std::nothrow) StartRecord{body, context};
  pthread_t thread{};
  const bool made = start != nullptr && pthread_create(&thread, &attributes, Trampoline, start) == 0;
  pthread_attr_destroy(&attributes);
  if (!made) {
    delete start;
    return false;
  }
  std::memcpy(&handle_, &thread, sizeof thread);
  running_ = true;
  return true;
}

void WorkerThread::Join() {
  if (!running_) return;
  pthread_t thread;
  std::memcpy(&thread, &handle_, sizeof thread);
  pthread_join(thread, nullptr);
  running_ = false;
}

WorkerThread::~WorkerThread() { Join(); }

void LimitPerThreadHeaps() {
#ifdef __GLIBC__
  // Threads that allocate share the main heap: the workers allocate nothing,
  // the writer thread almost nothing.
  mallopt(M_ARENA_MAX, 1);
#endif
}
