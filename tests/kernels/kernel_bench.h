#pragma once

// kernel_tests --bench: each family's and each whole correction's time per
// pixel at every CPU level this machine has, beside the plain form's. Figures
// to read, never a test: nothing here can fail.
int RunKernelBench();
