#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "cpu_level.h"

// Every level this machine has, the reference first: the one list of levels
// of every case of the suite.
inline auto KernelLevels() { return testing::ValuesIn(CpuLevels().begin(), CpuLevels().end()); }

// The suite's loop over CPU levels: every case of these two suites runs
// once at each level this machine has (CpuLevels()), and holds what that
// level runs to the plain form or to the definition. A forced QUENLOR_CPU
// changes nothing here, so the forced reruns leave this program out.
class KernelTest : public testing::TestWithParam<CpuLevel> {
 protected:
  CpuLevel level() const { return GetParam(); }
};

// Cases are named by their level's name.
inline void PrintTo(CpuLevel level, std::ostream* os) { *os << CpuLevelName(level); }

// The cases that go through every value of a domain (label "exhaustive").
class ExhaustiveKernelTest : public KernelTest {};
