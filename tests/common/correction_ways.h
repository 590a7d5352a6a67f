#pragma once

// The ways a layer's tests make a correction that may hold a table or memo:
// asked for it or not, its memory there or refused, on one thread or several.
#include <atomic>
#include <cstddef>

#include "core/platform/table_memory.h"

// Memory that is never there, as under an exhausted address space.
inline TableMemory RefusingMemory() {
  return TableMemory{[](std::size_t) -> void* { return nullptr; }, [](void*, std::size_t) {}};
}

struct Way {
  const char* name;
  bool use_memo;
  bool refusing_memory;
  int threads;
};

inline constexpr Way kWays[] = {
    {"memo or table, one thread", true, false, 1},
    {"memo or table, 5 threads", true, false, 5},
    {"none asked, 3 threads", false, false, 3},
    {"no memory for one, 2 threads", true, true, 2},
};

// The blocks CountingMemory holds out now, in the whole process.
inline std::atomic<int> g_blocks_held{0};

// The platform's table memory, as the command's corrections get it, counting
// the blocks it holds out: a case sees in g_blocks_held whether a correction
// took a table or memo, and gave it back.
inline TableMemory CountingMemory() {
  return TableMemory{[](std::size_t bytes) -> void* {
                       void* const block = PlatformTableMemory().allocate(bytes);
                       if (block != nullptr) ++g_blocks_held;
                       return block;
                     },
                     [](void* block, std::size_t bytes) {
                       --g_blocks_held;
                       PlatformTableMemory().release(block, bytes);
                     }};
}

inline TableMemory MemoryOf(const Way& way) { return way.refusing_memory ? RefusingMemory() : CountingMemory(); }
