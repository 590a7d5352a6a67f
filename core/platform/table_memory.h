#pragma once

#include <cstddef>

// The one platform service of the core: a committed, zero-filled, read/write
// block for the memo table, given back whole. Null when none can be had.
void* AllocateTableMemory(std::size_t bytes);
void FreeTableMemory(void* block);

// Lets tests make every allocation fail, as an exhausted address space would.
void RefuseTableMemoryForTesting(bool refuse);
