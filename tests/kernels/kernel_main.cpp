// The kernel suite: every SIMD family and each layer's whole correction at
// each of their forms this machine runs, against the plain form or the
// definition (kernel_family.h). With --bench it prints their speeds instead.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "core/cpu_level.h"
#include "tests/kernels/kernel_family.h"

int main(int argc, char** argv) {
  for (int k = 1; k < argc; ++k) {
    if (std::strcmp(argv[k], "--bench") == 0) return RunKernelBench();
  }
  std::printf("CPU levels:");
  for (CpuLevel level : CpuLevels()) std::printf(" %s", CpuLevelName(level));
  std::printf("\n");
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
