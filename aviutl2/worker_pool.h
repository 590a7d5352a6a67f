#pragma once

#include <windows.h>

// The module's own threads for the rows of big frames: ExEdit2 lends a CPU
// filter none. Run starts them, one fewer than the logical processors this
// process may run on (the calling thread is the last), and Stop joins them.
//
// A host may unload the module without UninitializePlugin, and a thread
// asleep in an unloaded image would wake into whatever is mapped there next.
// So each thread holds a reference to the module, taken for it before it
// starts, and leaves by FreeLibraryAndExitThread: the image cannot go while
// one of them runs, and the last one out unloads it. They leave by themselves
// once no job has come for kIdleMilliseconds, so that the host's FreeLibrary
// takes effect that long after its last frame; the next Run starts them again.
// Nothing is joined or waited for while the module unloads, where the
// loader's lock is held.
//
// Starting and running take nothing from the C library's heap: a host out of
// memory gets fewer threads or none, and the calling thread does the rest.
//
// One Run at a time: the module calls it under its lock. Constant-initialized
// and trivially destroyed, so that loading and unloading the module run none
// of it.
class WorkerPool {
 public:
  using Task = void (*)(void* context, int part);

  // A thread with no job for this long leaves. Starting them again costs a
  // few milliseconds under Wine (each CreateThread a quarter of one), so a
  // frame that comes this much later loses a few percent of the time between
  // frames to it; playback faster than 10 frames a second keeps them.
  static constexpr DWORD kIdleMilliseconds = 100;

  constexpr WorkerPool() = default;
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Runs task(context, part) once for every part in 0..parts-1, on the pool's
  // threads and the calling one, and returns when every part is done. Where
  // no thread can be started the calling thread does them all.
  void Run(int parts, Task task, void* context);

  // Joins every thread; without threads it does nothing.
  void Stop();

  // The threads Run works on when all of its own are there, the calling one
  // included (1 before the first Run and after Stop).
  int threads() const { return wanted_ + 1; }

 private:
  // The affinity mask names at most 64 processors (one processor group).
  static constexpr int kMostThreads = 64;

  [[noreturn]] static DWORD WINAPI WorkerMain(void* pool);
  // Does parts until it is stopped or idle; called and returning with lock_ held.
  void Work();
  // Closes the handles of threads that have left and starts threads until
  // wanted_ of them are living; with lock_ held.
  void TopUp();
  // Takes and does parts while any are left; called and returning with lock_ held.
  void DoParts();

  SRWLOCK lock_ = SRWLOCK_INIT;
  CONDITION_VARIABLE work_ = CONDITION_VARIABLE_INIT;  // a job came, or Stop
  CONDITION_VARIABLE done_ = CONDITION_VARIABLE_INIT;  // the job's last part was done
  // Written by Run and Stop only.
  int wanted_ = 0;
  // The threads that have not decided to leave: under lock_, as the threads
  // change it.
  int living_ = 0;
  // The handles of every thread started and not yet closed, some of which may
  // have left: Run's and Stop's only.
  int held_ = 0;
  HANDLE threads_[kMostThreads] = {};
  bool stopping_ = false;
  // The job: parts handed out one at a time under the lock, so that a thread
  // only ever runs a part of the job that is current. jobs_ counts the jobs,
  // so that a thread that finds none left of one still knows one came.
  Task task_ = nullptr;
  void* context_ = nullptr;
  int parts_ = 0;
  int next_ = 0;
  int done_parts_ = 0;
  unsigned jobs_ = 0;
};

// The logical processors this process may run on.
int UsableProcessors();
