// The team of threads: every slice of a job runs exactly once, on
// however many threads the system gave, however many slices there are.
#include "threads/slice_workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

TEST(SliceWorkersTest, EverySliceRunsOnceOnAnyNumberOfThreads) {
  for (int threads : {1, 2, 5, 16}) {
    SliceWorkers workers(threads);
    EXPECT_GE(workers.threads(), 1);
    EXPECT_LE(workers.threads(), threads);
    // Jobs one after another, fewer and more slices than threads: a lost
    // wake-up or a slice taken twice shows in the counts.
    for (int slices : {1, 3, 16, 31, 200}) {
      std::vector<std::atomic<int>> runs(static_cast<std::size_t>(slices));
      std::atomic<int> wrong_count{0};
      workers.Run(slices, [&](int slice, int count) {
        if (count != slices) ++wrong_count;
        ++runs[static_cast<std::size_t>(slice)];
      });
      int once = 0;
      for (const std::atomic<int>& r : runs) once += r.load() == 1;
      EXPECT_EQ(once, slices) << threads << " threads, " << slices << " slices";
      EXPECT_EQ(wrong_count.load(), 0);
    }
  }
}

}  // namespace
