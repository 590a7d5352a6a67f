#pragma once

#include "plugin/host_filter.h"

using GetFilterTableFn = FILTER_DLL*(__cdecl*)(void);

// The timings of scripts/bench-threads.sh: func_proc of the module before the
// change (its table only) and after it, on none, 1 and 8 of the host's threads.
int RunHostBench(GetFilterTableFn before, GetFilterTableFn after, const char* folder, int reps);

// Frames of growing size through 8 host threads against none: where splitting
// pays, for a module built to split every frame.
int RunSplitSweep(GetFilterTableFn module, const char* folder, int reps);

// The memo's matrix of scripts/bench-memo.sh: frame kinds x (warm, new
// setting, next frame) for three copies of the module, one with its measured
// walk, one told to walk every pixel through the table (QUENLOR_MEMO=table)
// and one the direct step alone (QUENLOR_MEMO=direct), on the calling thread,
// beside the memory floor.
int RunMemoBench(GetFilterTableFn measured, GetFilterTableFn table, GetFilterTableFn direct, const char* folder,
                 int reps);
