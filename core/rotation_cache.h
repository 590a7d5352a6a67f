#pragma once

#include <cstdint>

#include "platform/table_memory.h"

// One slot of the memo table: the tag it was filled under and the output pair.
struct CacheEntry {
  int16_t tag;
  int16_t cb;
  int16_t cr;
};

// The tag of a slot never filled. The track ranges give -2000..2000, but any
// 16-bit tag can be set, this one too: a setting with it must not use the table.
inline constexpr int16_t kEmptyTag = 4000;
inline constexpr int32_t kCacheSide = 4096;
inline constexpr int32_t kCacheBias = 2048;

// One slot per input pair in -2048..2047, input cb as the first index.
struct RotationCache {
  CacheEntry slots[kCacheSide * kCacheSide];
};
static_assert(sizeof(CacheEntry) == 6, "slots are packed at 6 bytes");
static_assert(sizeof(RotationCache) == 100663296, "the table is exactly 96 MiB");
static_assert(kCacheSide == 1 << 12, "CacheSlotIndex shifts by 12");

// The slot of an input pair whose components lie in -2048..2047, as indexes
// biased by kCacheBias: cb_index x 4096 + cr_index.
inline uint32_t CacheSlotIndex(uint32_t cb_index, uint32_t cr_index) { return (cb_index << 12) + cr_index; }

// A table with every slot empty, or null when the memory cannot be had.
RotationCache* MakeRotationCache(const TableMemory& memory);
void FreeRotationCache(RotationCache* table, const TableMemory& memory);
