#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "cpu_level.h"

// Suites that walk frames run once per CPU level this CPU has, so that the
// table path and the direct path are checked with each level's kernels.
inline std::vector<CpuLevel> EveryCpuLevel() {
  const std::span<const CpuLevel> levels = CpuLevels();
  return {levels.begin(), levels.end()};
}

inline std::string CpuLevelParamName(const testing::TestParamInfo<CpuLevel>& info) {
  return CpuLevelName(info.param);
}
