#pragma once

#include <cstdint>
#include <string>

// The CPUs this process may use: those its affinity allows, fewer where a
// control group's CPU quota gives it less time than that (rounded up); at
// least 1. The default number of threads.
int UsableCpus();

// The CPUs a quota of `quota` microseconds in every `period` comes to,
// rounded up; 0 for no limit (a quota or period that is not positive).
int CpusOfQuota(int64_t quota, int64_t period);

// The same from a cgroup v2 cpu.max file's text ("max 100000",
// "400000 100000"); 0 for no limit or text that is not such a line.
int CpusOfCpuMax(const std::string& text);
