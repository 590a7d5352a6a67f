#include "core/x86/cpu_features.h"

// The compiler's check includes the operating system's support for the wide registers.
bool CpuHasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
