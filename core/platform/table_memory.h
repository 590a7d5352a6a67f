#pragma once

#include <cstddef>

// The one platform service of the core: a big block for a table or memo,
// committed, zero-filled and read/write, given back whole with the size it
// was asked for. allocate gives null when no block can be had. A value, so
// that tests can hand a layer one that refuses, as an exhausted address space
// would.
struct TableMemory {
  void* (*allocate)(std::size_t bytes);
  void (*release)(void* block, std::size_t bytes);
};

// VirtualAlloc on Windows; elsewhere mmap, aligned to 2 MiB and asking for the
// kernel's huge pages: for a block that is written or read all over, where on
// small pages nearly every access would miss the TLB.
TableMemory PlatformTableMemory();

// The same in ordinary pages, each given memory only when first touched: for a
// block of which only a small part may ever be written. (On Windows the same
// as PlatformTableMemory: a committed page takes memory when first touched.)
TableMemory PlatformSparseMemory();
