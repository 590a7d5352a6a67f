/*
 * Runs the cases of both level-parameterised suites at every CPU level, named after that level.
 */
#include "kernel_levels.h"

#include <string>

namespace {

std::string LevelName(const testing::TestParamInfo<CpuLevel>& info) { return CpuLevelName(info.param); }

}  // namespace

INSTANTIATE_TEST_SUITE_P(Levels, KernelTest, KernelLevels(), LevelName);
INSTANTIATE_TEST_SUITE_P(Levels, ExhaustiveKernelTest, KernelLevels(), LevelName);
