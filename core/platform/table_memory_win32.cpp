#include "table_memory.h"

#include <windows.h>

namespace {

// One request commits the whole block; VirtualFree's result is not examined,
// since nothing could be done about a failure.
void* AllocateTableMemory(std::size_t bytes) { return VirtualAlloc(nullptr, bytes, MEM_COMMIT, PAGE_READWRITE); }

void FreeTableMemory(void* block) { VirtualFree(block, 0, MEM_RELEASE); }

}  // namespace

TableMemory PlatformTableMemory() { return TableMemory{AllocateTableMemory, FreeTableMemory}; }
