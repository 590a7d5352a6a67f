#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "direct_step.h"

// Suites that walk frames run once per kernel this CPU has, so that the table
// path and the direct path are checked with each of them.
inline std::vector<const DirectStepKernel*> EveryKernel() {
  std::vector<const DirectStepKernel*> kernels;
  for (const DirectStepKernel& kernel : DirectStepKernels()) kernels.push_back(&kernel);
  return kernels;
}

inline std::string KernelName(const testing::TestParamInfo<const DirectStepKernel*>& info) {
  return info.param->name;
}
