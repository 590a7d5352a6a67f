#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "threads/platform/worker_thread.h"
#include "threads/slice_runner.h"

// A team of threads kept for the whole run: Run hands the slices of one job
// to whichever thread is free (the caller takes its share too) and returns
// when all are done, so a frame's work is spread over the cores without a
// thread made per frame.
// Everything a helper needs is taken here, on the calling thread, before it
// starts; a helper the system will not make is simply not there, down to the
// calling thread alone.
class SliceWorkers final : public SliceRunner {
 public:
  explicit SliceWorkers(int threads);  // at least 1; up to threads - 1 helpers
  ~SliceWorkers();
  SliceWorkers(const SliceWorkers&) = delete;
  SliceWorkers& operator=(const SliceWorkers&) = delete;

  int threads() const override { return helpers_started_ + 1; }
  // work(slice, slices) for every slice in 0..slices-1.
  void Run(int slices, SliceWork work) override;

 private:
  struct Helper {
    SliceWorkers* team;
    int index;
    WorkerThread thread;
  };
  static void HelperMain(void* helper);
  void Help(int index);
  void TakeSlices(const SliceWork& work, int slices);

  std::unique_ptr<Helper[]> helpers_;
  int helpers_started_ = 0;
  std::mutex mutex_;
  std::condition_variable start_;
  std::condition_variable done_;
  const SliceWork* work_ = nullptr;
  int slices_ = 0;
  int helping_ = 0;  // helpers that take part in the job at hand
  int pending_ = 0;
  std::atomic<int> next_slice_{0};
  unsigned long long generation_ = 0;
  bool stopping_ = false;
};

// All the machine's cores, or 1 when the system does not say.
int AllCores();
