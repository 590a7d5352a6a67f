#pragma once

#include <cstddef>

// The one platform service of the core: a committed, zero-filled, read/write
// block for the memo table, given back whole. allocate gives null when no
// block can be had. A value, so that tests can hand a rotator one that
// refuses, as an exhausted address space would.
struct TableMemory {
  void* (*allocate)(std::size_t bytes);
  void (*release)(void* block);
};

// VirtualAlloc on Windows, mmap elsewhere.
TableMemory PlatformTableMemory();
