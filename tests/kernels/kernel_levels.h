#pragma once

#include <gtest/gtest.h>

#include "cpu_level.h"

// The suite's one loop over CPU levels: every case of these two suites runs
// once at each level this machine has (CpuLevels()), and holds what that
// level runs to the plain form or to the definition. A forced QUENLOR_CPU
// changes nothing here, so the forced reruns leave this program out.
class KernelTest : public testing::TestWithParam<CpuLevel> {
 protected:
  CpuLevel level() const { return GetParam(); }
};

// The cases that go through every value of a domain (label "exhaustive").
class ExhaustiveKernelTest : public KernelTest {};
