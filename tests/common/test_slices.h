#pragma once

#include <atomic>
#include <thread>
#include <vector>

#include "threads/slice_runner.h"

// A host's threads as a simple host would lend them: threads made for each
// job, taking the slices in turn. The slices really run at once, so
// ThreadSanitizer sees what the layer's work does on several threads.
class ThreadedSlices final : public SliceRunner {
 public:
  explicit ThreadedSlices(int threads) : threads_(threads) {}
  int threads() const override { return threads_; }
  void Run(int slices, SliceWork work) override {
    std::atomic<int> next{0};
    const auto take_slices = [&] {
      for (int s = next++; s < slices; s = next++) work(s, slices);
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads_ && t < slices; ++t) helpers.emplace_back(take_slices);
    take_slices();
    for (std::thread& t : helpers) t.join();
  }

 private:
  int threads_;
};
