#include "core/platform/table_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace {

// Accesses all over a big block each land on another page: on 4 KiB pages
// nearly every one is a TLB miss, so the block is aligned for the kernel's
// 2 MiB pages and asks for them.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// munmap needs the mapping's start and length, which VirtualFree does not: they
// are kept in the page just in front of the block.
struct Mapping {
  void* base;
  std::size_t length;
};

std::size_t PageSize() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

void* AllocateTableMemory(std::size_t bytes) {
  const std::size_t length = bytes + kHugePage + PageSize();
  void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) return nullptr;
  const uintptr_t first = reinterpret_cast<uintptr_t>(base) + PageSize();
  auto* block = reinterpret_cast<char*>((first + kHugePage - 1) & ~(kHugePage - 1));
#ifdef MADV_HUGEPAGE
  madvise(block, bytes, MADV_HUGEPAGE);  // a hint: without it the block's users only run slower
#endif
  *reinterpret_cast<Mapping*>(block - PageSize()) = Mapping{base, length};
  return block;
}

void FreeTableMemory(void* block, std::size_t /*bytes: the mapping's own length is kept*/) {
  if (block == nullptr) return;
  const Mapping mapping = *reinterpret_cast<Mapping*>(static_cast<char*>(block) - PageSize());
  munmap(mapping.base, mapping.length);
}

void* MapSparse(std::size_t bytes) {
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return block == MAP_FAILED ? nullptr : block;
}

void UnmapSparse(void* block, std::size_t bytes) {
  if (block != nullptr) munmap(block, bytes);
}

}  // namespace

TableMemory PlatformTableMemory() { return TableMemory{AllocateTableMemory, FreeTableMemory}; }

TableMemory PlatformSparseMemory() { return TableMemory{MapSparse, UnmapSparse}; }
