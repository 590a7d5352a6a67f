#pragma once

#include <windows.h>

#include <vector>

// The module's own threads for the rows of big frames: ExEdit2 lends a CPU
// filter none. Started by the first Run, one fewer than the logical
// processors this process may run on (the calling thread is the last), and
// joined by Stop; a later Run starts them again.
//
// One Run at a time: the module calls it under its lock. Constant-initialized,
// so that loading the module runs none of it; the threads must be stopped
// before the module goes (UninitializePlugin does), never from its unloading,
// where joining a thread would wait on the loader's lock.
class WorkerPool {
 public:
  using Task = void (*)(void* context, int part);

  constexpr WorkerPool() = default;
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Runs task(context, part) once for every part in 0..parts-1, on the pool's
  // threads and the calling one, and returns when every part is done. Where
  // no thread can be started the calling thread does them all.
  void Run(int parts, Task task, void* context);

  // Joins every thread; without threads it does nothing.
  void Stop();

  // The threads Run works on, the calling one included (1 before the first Run).
  int threads() const { return static_cast<int>(threads_.size()) + 1; }

 private:
  static DWORD WINAPI WorkerMain(void* pool);
  void Work();
  void Start();
  // Takes and does parts while any are left; called and returning with lock_ held.
  void DoParts();

  SRWLOCK lock_ = SRWLOCK_INIT;
  CONDITION_VARIABLE work_ = CONDITION_VARIABLE_INIT;  // a job came, or Stop
  CONDITION_VARIABLE done_ = CONDITION_VARIABLE_INIT;  // the job's last part was done
  std::vector<HANDLE> threads_;
  bool stopping_ = false;
  // The job: parts handed out one at a time under the lock, so that a thread
  // only ever runs a part of the job that is current.
  Task task_ = nullptr;
  void* context_ = nullptr;
  int parts_ = 0;
  int next_ = 0;
  int done_parts_ = 0;
};

// The logical processors this process may run on.
int UsableProcessors();
