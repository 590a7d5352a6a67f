#include "yc/rotation_cache.h"

#include <cstring>

namespace {

// Writes kEmptyTag into every slot's tag, in memory order. A fresh block is
// zero, so rewriting each slot whole as {kEmptyTag, 0, 0} leaves cb and cr as
// they were and lets the sweep run in wide stores instead of 16M strided ones.
void MarkEverySlotEmpty(RotationCache& cache) {
  constexpr int kSlotsPerChunk = 16;  // 96 bytes
  CacheEntry chunk[kSlotsPerChunk];
  for (CacheEntry& slot : chunk) slot = CacheEntry{kEmptyTag, 0, 0};
  static_assert(kCacheSide * kCacheSide % kSlotsPerChunk == 0);
  for (int32_t k = 0; k < kCacheSide * kCacheSide; k += kSlotsPerChunk) {
    std::memcpy(&cache.slots[k], chunk, sizeof chunk);
  }
}

}  // namespace

TableBlock MakeRotationCache(const TableMemory& memory) {
  TableBlock block(memory, sizeof(RotationCache));
  if (block) MarkEverySlotEmpty(*block.as<RotationCache>());
  return block;
}
