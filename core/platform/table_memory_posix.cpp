#include "table_memory.h"

#include <sys/mman.h>
#include <unistd.h>

namespace {

bool g_refuse = false;

// munmap needs the length, which VirtualFree does not: it is kept in a page of
// its own in front of the block, so the block stays page-aligned.
std::size_t HeaderBytes() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

}  // namespace

void* AllocateTableMemory(std::size_t bytes) {
  if (g_refuse) return nullptr;
  const std::size_t total = bytes + HeaderBytes();
  void* base = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) return nullptr;
  *static_cast<std::size_t*>(base) = total;
  return static_cast<char*>(base) + HeaderBytes();
}

void FreeTableMemory(void* block) {
  if (block == nullptr) return;
  void* base = static_cast<char*>(block) - HeaderBytes();
  munmap(base, *static_cast<std::size_t*>(base));
}

void RefuseTableMemoryForTesting(bool refuse) { g_refuse = refuse; }
