#include "core/platform/table_memory.h"

#include <windows.h>

namespace {

// One request commits the whole block; the system gives a committed page
// memory only when it is first touched, so one form serves both uses.
// VirtualFree's result is not examined, since nothing could be done about a
// failure.
void* AllocateTableMemory(std::size_t bytes) { return VirtualAlloc(nullptr, bytes, MEM_COMMIT, PAGE_READWRITE); }

void FreeTableMemory(void* block, std::size_t /*bytes: VirtualFree releases the whole reservation*/) {
  if (block != nullptr) VirtualFree(block, 0, MEM_RELEASE);
}

}  // namespace

TableMemory PlatformTableMemory() { return TableMemory{AllocateTableMemory, FreeTableMemory}; }

TableMemory PlatformSparseMemory() { return TableMemory{AllocateTableMemory, FreeTableMemory}; }
