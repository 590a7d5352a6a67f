#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

// What a process has a fixed or counted stock of, and a module loaded and
// unloaded again and again must give back each time: TLS indices (1,088 in
// all, and a process that has none left cannot load a module that needs
// one), FLS indices, handles and heap blocks.
struct ProcessSlots {
  int free_tls = 0;
  int free_fls = 0;
  uintptr_t next_handle = 0;  // the value a new handle gets: higher while handles are kept
  long heap_blocks = 0;       // blocks in use in all of the process's heaps
};
ProcessSlots CountProcessSlots();

// Loads the DLL at `path` `cycles` times from one copy of its own (so that
// every load starts it afresh, whatever the test host loaded before), runs
// `use` on each load and unloads it. The slots are counted after the first
// cycle, which may take what a process keeps from a module's first load, and
// after every `block` cycles; the run stops at the first block that kept any.
struct LoadCycles {
  bool loaded = false;             // every load and every `use` succeeded
  int cycles = 0;                  // cycles run, the first one included
  std::string kept;                // what the first block that kept anything kept; empty if none did
  long long committed_growth = 0;  // bytes of private memory committed since the first cycle
  double seconds = 0;
};
LoadCycles RunLoadCycles(const char* path, const char* copy_name, int cycles, int block,
                         const std::function<bool(HMODULE module, int cycle)>& use);

// The path of a file beside this program (the test DLLs built with it).
std::string BesideThisProgram(const char* file_name);
