#pragma once

#include <cstdint>

// One slot of the memo table: the tag it was filled under and the output pair.
struct CacheEntry {
  int16_t tag;
  int16_t cb;
  int16_t cr;
};

// A slot never filled; no tag of the host's track ranges (-2000..2000) equals it.
inline constexpr int16_t kEmptyTag = 4000;
inline constexpr int32_t kCacheSide = 4096;
inline constexpr int32_t kCacheBias = 2048;

// One slot per input pair in -2048..2047, input cb as the first index.
struct RotationCache {
  CacheEntry slots[kCacheSide * kCacheSide];
};
static_assert(sizeof(CacheEntry) == 6, "slots are packed at 6 bytes");
static_assert(sizeof(RotationCache) == 100663296, "the table is exactly 96 MiB");

// Makes the table if it is absent; it stays absent when no memory can be had.
void EnsureRotationCache();
// Gives the table back; afterwards it is absent.
void ReleaseRotationCache();
// The table, or null while it is absent.
RotationCache* CurrentRotationCache();
