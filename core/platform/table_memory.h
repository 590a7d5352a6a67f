#pragma once

#include <cstddef>

// The one platform service of the core: committed, zero-filled, read/write
// blocks for the memos, each given back whole with the size it was asked
// for. allocate gives null when no block can be had. A value, so that tests
// can hand a memo one that refuses, as an exhausted address space would.
struct TableMemory {
  void* (*allocate)(std::size_t bytes);
  void (*release)(void* block, std::size_t bytes);
};

// VirtualAlloc on Windows, mmap elsewhere, in huge pages where the system has
// them: for a block whose every part is soon written (the 96 MiB table).
TableMemory PlatformTableMemory();

// The same in ordinary pages, which the system only provides where the block
// is touched: for a memo that a picture fills only a small part of.
TableMemory PlatformSparseMemory();
