#include "table_memory.h"

#include <windows.h>

namespace {
bool g_refuse = false;
}

void* AllocateTableMemory(std::size_t bytes) {
  if (g_refuse) return nullptr;
  return VirtualAlloc(nullptr, bytes, MEM_COMMIT, PAGE_READWRITE);
}

void FreeTableMemory(void* block) { VirtualFree(block, 0, MEM_RELEASE); }

void RefuseTableMemoryForTesting(bool refuse) { g_refuse = refuse; }
