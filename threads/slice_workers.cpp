/*
 * Runs the slices of each job on threads that sleep between jobs. Run publishes the job under the
 * mutex and raises generation_ to wake the helpers; they and the caller then draw slice numbers
 * from next_slice_ until none is left. Run returns once the helpers it counted in have reported
 * back, so jobs must come one at a time.
 */
#include "threads/slice_workers.h"

#include <algorithm>
#include <new>
#include <thread>

#include "core/float_environment.h"

SliceWorkers::SliceWorkers(int threads) {
  if (threads <= 1) return;
  helpers_.reset(new (std::nothrow) Helper[static_cast<std::size_t>(threads - 1)]);
  if (!helpers_) return;
  for (int k = 1; k < threads; ++k) {
    Helper& helper = helpers_[static_cast<std::size_t>(k - 1)];
    helper.team = this;
    helper.index = k;
    // The system may give fewer threads than asked (limits, memory): the
    // slices come out the same with fewer hands.
    if (!helper.thread.Start(HelperMain, &helper)) break;
    ++helpers_started_;
  }
}

SliceWorkers::~SliceWorkers() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex, so that a helper between its test and its sleep cannot miss the
    // wake-up.
    stopping_ = true;
  }
  start_.notify_all();
  for (int k = 0; k < helpers_started_; ++k) helpers_[static_cast<std::size_t>(k)].thread.Join();
}

void SliceWorkers::TakeSlices(const SliceWork& work, int slices) {
  for (int s = next_slice_.fetch_add(1); s < slices; s = next_slice_.fetch_add(1)) work(s, slices);
}

void SliceWorkers::Run(int slices, SliceWork work) {
  if (slices <= 1 || helpers_started_ == 0) {
    for (int s = 0; s < slices; ++s) work(s, slices);
    return;
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    work_ = &work;
    slices_ = slices;
    // The caller takes a share too: with 7 helpers and 4 slices, helpers 1 to 3 take part and 4 to
    // 7 go back to sleep.
    helping_ = std::min(helpers_started_, slices - 1);
    pending_ = helping_;
    next_slice_.store(0);
    ++generation_;
  }
  start_.notify_all();
  TakeSlices(work, slices);
  std::unique_lock<std::mutex> lock(mutex_);
  // Helpers hold a pointer to `work`, which lives in this call: returning sooner would leave it
  // dangling.
  done_.wait(lock, [this] { return pending_ == 0; });
  work_ = nullptr;
}

void SliceWorkers::HelperMain(void* helper) {
  // A thread of our own computes in the state every result is exact in,
  // whatever the thread that made it had.
  ExactFloatEnvironment exact;
  auto* h = static_cast<Helper*>(helper);
  h->team->Help(h->index);
}

void SliceWorkers::Help(int index) {
  unsigned long long seen = 0;
  for (;;) {
    const SliceWork* work;
    int slices;
    int helping;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      start_.wait(lock, [&] { return stopping_ || generation_ != seen; });
      if (stopping_) return;
      seen = generation_;
      work = work_;
      slices = slices_;
      helping = helping_;
    }
    // Run does not wait for a helper left out, which may wake late and find work_ null.
    if (index <= helping) {
      TakeSlices(*work, slices);
      const std::lock_guard<std::mutex> lock(mutex_);
      if (--pending_ == 0) done_.notify_one();
    }
  }
}

int AllCores() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(cores);
}
