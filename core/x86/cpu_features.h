#pragma once

// Whether this CPU and operating system run AVX2 code.
bool CpuHasAvx2();
