#pragma once

#include <thread>
#include <vector>

#include "slice_runner.h"

// A host's threads as the simplest host would lend them: a thread per slice,
// made for each job. The slices really run at once, so ThreadSanitizer sees
// what the layer's work does on several threads.
class ThreadedSlices final : public SliceRunner {
 public:
  explicit ThreadedSlices(int threads) : threads_(threads) {}
  int threads() const override { return threads_; }
  void Run(int slices, SliceWork work) override {
    std::vector<std::thread> helpers;
    for (int s = 1; s < slices; ++s) helpers.emplace_back([&work, s, slices] { work(s, slices); });
    work(0, slices);
    for (std::thread& t : helpers) t.join();
  }

 private:
  int threads_;
};
