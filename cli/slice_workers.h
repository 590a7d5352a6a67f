#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A team of threads kept for the whole run: Run hands every slice of one job
// to a thread (the caller takes slice 0) and returns when all are done, so a
// frame's work is spread over the cores without a thread made per frame.
class SliceWorkers {
 public:
  explicit SliceWorkers(int threads);  // at least 1; up to threads - 1 helpers
  ~SliceWorkers();
  SliceWorkers(const SliceWorkers&) = delete;
  SliceWorkers& operator=(const SliceWorkers&) = delete;

  int threads() const { return static_cast<int>(helpers_.size()) + 1; }
  // work(slice, slices) for every slice in 0..slices-1; slices <= threads().
  // The work must not throw.
  void Run(int slices, const std::function<void(int slice, int slices)>& work);

 private:
  void Help(int index);

  std::vector<std::thread> helpers_;
  std::mutex mutex_;
  std::condition_variable start_;
  std::condition_variable done_;
  const std::function<void(int, int)>* work_ = nullptr;
  int slices_ = 0;
  int pending_ = 0;
  unsigned long long generation_ = 0;
  bool stopping_ = false;
};

// All the machine's cores, or 1 when the system does not say.
int AllCores();
