#include "slice_workers.h"

#include <system_error>

SliceWorkers::SliceWorkers(int threads) {
  // Room for all first, so that no joinable thread is lost to a failed growth.
  helpers_.reserve(threads > 1 ? static_cast<std::size_t>(threads - 1) : 0);
  for (int k = 1; k < threads; ++k) {
    // The system may give fewer threads than asked (limits, memory): the
    // slices come out the same with fewer hands.
    try {
      helpers_.emplace_back([this, k] { Help(k); });
    } catch (const std::system_error&) {
      break;
    }
  }
}

SliceWorkers::~SliceWorkers() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  start_.notify_all();
  for (std::thread& t : helpers_) t.join();
}

void SliceWorkers::Run(int slices, const std::function<void(int, int)>& work) {
  if (slices <= 1 || helpers_.empty()) {
    for (int s = 0; s < slices; ++s) work(s, slices);
    return;
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    work_ = &work;
    slices_ = slices;
    pending_ = slices - 1;
    ++generation_;
  }
  start_.notify_all();
  work(0, slices);
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return pending_ == 0; });
  work_ = nullptr;
}

void SliceWorkers::Help(int index) {
  unsigned long long seen = 0;
  for (;;) {
    const std::function<void(int, int)>* work;
    int slices;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      start_.wait(lock, [&] { return stopping_ || generation_ != seen; });
      if (stopping_) return;
      seen = generation_;
      work = work_;
      slices = slices_;
    }
    if (index < slices) {
      (*work)(index, slices);
      const std::lock_guard<std::mutex> lock(mutex_);
      if (--pending_ == 0) done_.notify_one();
    }
  }
}

int AllCores() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(cores);
}
