// Linked into a Windows DLL in place of winpthreads: the few POSIX thread
// calls that the statically linked C++ runtime makes, over Win32 objects that
// cost nothing to drop or are given back as the module goes.
//
// winpthreads gives the first thread that touches it a TLS index, an event
// and a duplicate of its thread handle, and keeps them when the module is
// unloaded. A 32-bit module touches it at load (libgcc registers the unwind
// tables under a pthread_once), so every load and unload cost the host one
// of its 1,088 TLS indices until a load found none (the 1,085th under Wine)
// and winpthreads aborted the host.
//
// Only what the runtime calls is here: libgcc's unwinder (pthread_once and a
// plain mutex), its emulated TLS, which holds the exception globals (a key
// with a destructor), and libstdc++'s emergency exception pool (a mutex).
// The guards of function-local statics are here whole: libstdc++'s wait on
// a recursive mutex and a condition variable of winpthreads. Anything more
// (a thread, a condition variable, a try or timed lock) would bring
// winpthreads' objects back, and the link would fail on the names defined
// twice.

#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <initializer_list>

// winpthreads' types, as the runtime was compiled against them.
using pthread_once_t = long;
using pthread_mutex_t = intptr_t;
using pthread_mutexattr_t = unsigned;
using pthread_key_t = unsigned;

namespace {

// winpthreads' static initializers: PTHREAD_MUTEX_INITIALIZER, and the
// error-checking and recursive ones. The runtime's mutexes are plain ones
// made by pthread_mutex_init, but a statically made plain one works too.
constexpr pthread_mutex_t kStaticMutex = -1;
constexpr pthread_mutex_t kStaticErrorCheckMutex = -2;
constexpr pthread_mutex_t kStaticRecursiveMutex = -3;

// An SRW lock fills the mutex's word and needs neither making nor freeing.
// An error-checking mutex behaves as a plain one wherever it is used
// rightly, so it becomes one; a recursive one cannot be honoured by a plain
// lock, which would hang the thread that takes it twice: it stops at its
// first use instead, where a test finds it.
SRWLOCK* LockOf(pthread_mutex_t* mutex) {
  static_assert(sizeof(SRWLOCK) == sizeof(pthread_mutex_t));
  for (const pthread_mutex_t made : {kStaticMutex, kStaticErrorCheckMutex}) {
    InterlockedCompareExchangePointer(reinterpret_cast<void* volatile*>(mutex), nullptr,
                                      reinterpret_cast<void*>(made));
  }
  if (*mutex == kStaticRecursiveMutex) __builtin_trap();
  return reinterpret_cast<SRWLOCK*>(mutex);
}

// A key is an FLS index: Windows calls its destructor as each thread ends,
// and for every thread's value when the index is freed, so the module's
// going frees what the threads still alive hold. The FLS callback is
// stdcall and gets the value alone: one callback per key.
using Destructor = void (*)(void*);
constexpr int kKeys = 4;
Destructor g_destructors[kKeys];
DWORD g_indices[kKeys];
volatile LONG g_keys_made = 0;

template <int Key>
void WINAPI RunDestructor(void* value) {
  g_destructors[Key](value);
}
const PFLS_CALLBACK_FUNCTION kCallbacks[kKeys] = {RunDestructor<0>, RunDestructor<1>, RunDestructor<2>,
                                                  RunDestructor<3>};

// Given back after the module's other statics: made first, so its
// destructor runs after theirs (only libgcc's letting go of the unwind
// tables comes later, and it takes a mutex alone).
struct KeysRelease {
  ~KeysRelease() {
    const LONG made = g_keys_made < kKeys ? g_keys_made : kKeys;
    for (LONG k = 0; k < made; ++k) {
      if (g_indices[k] != FLS_OUT_OF_INDEXES) FlsFree(g_indices[k]);
    }
  }
};
KeysRelease g_keys_release __attribute__((init_priority(101)));

// One lock and one condition variable for every guard, as in libstdc++;
// both are plain words that need no making or freeing.
SRWLOCK g_guard_lock = SRWLOCK_INIT;
CONDITION_VARIABLE g_guard_done = CONDITION_VARIABLE_INIT;

}  // namespace

extern "C" {

int pthread_once(pthread_once_t* once, void (*init)()) {
  constexpr long kNotYet = 0, kDone = 1, kRunning = 2;
  if (InterlockedCompareExchange(once, kRunning, kNotYet) == kNotYet) {
    init();
    InterlockedExchange(once, kDone);
    return 0;
  }
  // Another thread runs it: only ever at a module's first exception or first
  // unwinding, so waiting need not be quick.
  while (InterlockedCompareExchange(once, kDone, kDone) != kDone) Sleep(1);
  return 0;
}

int pthread_mutex_init(pthread_mutex_t* mutex, const pthread_mutexattr_t* attributes) {
  *mutex = 0;  // SRWLOCK_INIT
  return attributes == nullptr ? 0 : EINVAL;
}

int pthread_mutex_destroy(pthread_mutex_t*) { return 0; }

int pthread_mutex_lock(pthread_mutex_t* mutex) {
  AcquireSRWLockExclusive(LockOf(mutex));
  return 0;
}

int pthread_mutex_unlock(pthread_mutex_t* mutex) {
  ReleaseSRWLockExclusive(LockOf(mutex));
  return 0;
}

int pthread_key_create(pthread_key_t* key, Destructor destructor) {
  const LONG k = InterlockedIncrement(&g_keys_made) - 1;
  if (k >= kKeys) return EAGAIN;
  g_destructors[k] = destructor;
  g_indices[k] = FlsAlloc(destructor != nullptr ? kCallbacks[k] : nullptr);
  if (g_indices[k] == FLS_OUT_OF_INDEXES) return EAGAIN;
  *key = g_indices[k];
  return 0;
}

// Both keep the thread's last error, as winpthreads' do: they run in the
// middle of throwing, between a failed call and the code that reads why.
void* pthread_getspecific(pthread_key_t key) {
  const DWORD error = GetLastError();
  void* value = FlsGetValue(key);
  SetLastError(error);
  return value;
}

int pthread_setspecific(pthread_key_t key, const void* value) {
  const DWORD error = GetLastError();
  const BOOL set = FlsSetValue(key, const_cast<void*>(value));
  SetLastError(error);
  return set ? 0 : ENOMEM;
}

// The guard of a function-local static: its first byte says made (read
// without a call by the code the compiler emits), its second that a thread
// is making it.
int __cxa_guard_acquire(int64_t* guard) {
  auto* made = reinterpret_cast<char*>(guard);
  char* const making = made + 1;
  if (__atomic_load_n(made, __ATOMIC_ACQUIRE) != 0) return 0;
  AcquireSRWLockExclusive(&g_guard_lock);
  for (;;) {
    if (__atomic_load_n(made, __ATOMIC_ACQUIRE) != 0) {
      ReleaseSRWLockExclusive(&g_guard_lock);
      return 0;
    }
    if (*making == 0) {
      *making = 1;
      ReleaseSRWLockExclusive(&g_guard_lock);
      return 1;  // this thread makes it
    }
    SleepConditionVariableSRW(&g_guard_done, &g_guard_lock, INFINITE, 0);
  }
}

void __cxa_guard_release(int64_t* guard) {
  auto* made = reinterpret_cast<char*>(guard);
  AcquireSRWLockExclusive(&g_guard_lock);
  made[1] = 0;
  __atomic_store_n(made, 1, __ATOMIC_RELEASE);
  ReleaseSRWLockExclusive(&g_guard_lock);
  WakeAllConditionVariable(&g_guard_done);
}

// The making threw: another thread may try.
void __cxa_guard_abort(int64_t* guard) {
  auto* made = reinterpret_cast<char*>(guard);
  AcquireSRWLockExclusive(&g_guard_lock);
  made[1] = 0;
  ReleaseSRWLockExclusive(&g_guard_lock);
  WakeAllConditionVariable(&g_guard_done);
}

}  // extern "C"
