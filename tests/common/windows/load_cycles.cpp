/*
 * Loads and unloads a temporary copy of a DLL over and over and looks for process resources that
 * do not come back. RunLoadCycles takes a baseline after its first cycle, then compares a fresh
 * count with it after each block of cycles and stops at the first increase. The counts share one
 * static array, so two threads must not take them at once.
 */
#include "tests/common/windows/load_cycles.h"

#include "tests/common/windows/address_space.h"
#include "tests/common/windows/seconds_now.h"

namespace {

// Counting takes every free index and gives it back; static, so that
// counting takes no heap block itself.
DWORD g_taken[4096];

int FreeTlsIndices() {
  int n = 0;
  for (DWORD index; n < 4096 && (index = TlsAlloc()) != TLS_OUT_OF_INDEXES;) g_taken[n++] = index;
  for (int k = 0; k < n; ++k) TlsFree(g_taken[k]);
  return n;
}

int FreeFlsIndices() {
  int n = 0;
  for (DWORD index; n < 4096 && (index = FlsAlloc(nullptr)) != FLS_OUT_OF_INDEXES;) g_taken[n++] = index;
  for (int k = 0; k < n; ++k) FlsFree(g_taken[k]);
  return n;
}

// The event is closed before its value is returned, so the result is a number to compare, not a
// handle to use.
uintptr_t NextHandleValue() {
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  CloseHandle(event);
  return reinterpret_cast<uintptr_t>(event);
}

long HeapBlocksInUse() {
  HANDLE heaps[256];
  const DWORD n = GetProcessHeaps(256, heaps);
  long busy = 0;
  for (DWORD k = 0; k < n && k < 256; ++k) {
    // The lock keeps other threads from changing the heap during the walk; a heap that cannot be
    // locked is left out of the count.
    if (!HeapLock(heaps[k])) continue;
    PROCESS_HEAP_ENTRY entry = {};
    while (HeapWalk(heaps[k], &entry)) busy += (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0;
    HeapUnlock(heaps[k]);
  }
  return busy;
}

std::string Kept(const ProcessSlots& before, const ProcessSlots& after) {
  std::string kept;
  // Only a positive difference is reported, so a resource that became more plentiful since the
  // baseline adds nothing to the text.
  auto add = [&](long long more, const char* what) {
    if (more > 0) kept += (kept.empty() ? "" : ", ") + std::to_string(more) + " " + what;
  };
  add(before.free_tls - after.free_tls, "TLS indices");
  add(before.free_fls - after.free_fls, "FLS indices");
  // Handle values are multiples of 4, so a rise from 0x1A0 to 0x1A8 is reported as 2 handles.
  add((static_cast<long long>(after.next_handle) - static_cast<long long>(before.next_handle)) / 4, "handles");
  add(after.heap_blocks - before.heap_blocks, "heap blocks");
  return kept;
}

}  // namespace

ProcessSlots CountProcessSlots() {
  ProcessSlots slots;
  slots.free_tls = FreeTlsIndices();
  slots.free_fls = FreeFlsIndices();
  slots.next_handle = NextHandleValue();
  slots.heap_blocks = HeapBlocksInUse();
  return slots;
}

LoadCycles RunLoadCycles(const char* path, const char* copy_name, int cycles, int block,
                         const std::function<bool(HMODULE module, int cycle)>& use) {
  LoadCycles run;
  char folder[MAX_PATH];
  const DWORD n = GetTempPathA(MAX_PATH, folder);
  if (n == 0 || n >= MAX_PATH) return run;
  const std::string copy = std::string(folder) + copy_name;
  if (!CopyFileA(path, copy.c_str(), FALSE)) return run;
  const double start = SecondsNow();
  run.loaded = true;
  auto cycle = [&] {
    HMODULE module = LoadLibraryA(copy.c_str());
    // After a failed load or use, loaded stays false and use is not called again, though the rest
    // of the block still loads and unloads.
    run.loaded = run.loaded && module != nullptr && use(module, run.cycles);
    if (module != nullptr) FreeLibrary(module);
    ++run.cycles;
  };
  cycle();
  const ProcessSlots before = CountProcessSlots();
  const std::size_t committed = CommittedPrivateBytes();
  while (run.loaded && run.kept.empty() && run.cycles < cycles) {
    // With cycles = 10 and block = 4, cycle 0 comes before the baseline and the blocks are 1 to 4,
    // 5 to 8, and 9 alone.
    const int first = run.cycles;
    while (run.cycles < cycles && run.cycles - first < block) cycle();
    const std::string kept = Kept(before, CountProcessSlots());
    if (!kept.empty())
      run.kept = "cycles " + std::to_string(first) + " to " + std::to_string(run.cycles - 1) + " kept " + kept;
  }
  run.committed_growth = static_cast<long long>(CommittedPrivateBytes()) - static_cast<long long>(committed);
  run.seconds = SecondsNow() - start;
  DeleteFileA(copy.c_str());
  return run;
}

std::string BesideThisProgram(const char* file_name) {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  // A failed or truncated path becomes an empty string; find_last_of then gives npos, npos + 1
  // wraps to 0, and the bare file name is returned.
  const std::string program(path, n < MAX_PATH ? n : 0);
  return program.substr(0, program.find_last_of("\\/") + 1) + file_name;
}
