#include <windows.h>

#include <bit>
#include <thread>

#include "cli/usable_cpus.h"

// The process's affinity within its processor group; a job's CPU rate limit
// is not read.
int UsableCpus() {
  DWORD_PTR process = 0, system = 0;
  int cpus = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0) {
    cpus = std::popcount(static_cast<std::uintptr_t>(process));
  }
  if (cpus <= 0) cpus = static_cast<int>(std::thread::hardware_concurrency());
  return cpus > 0 ? cpus : 1;
}
