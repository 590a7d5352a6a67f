/*
 * Keeps one table for the whole process: made once, reused until released, null when memory was
 * refused.
 */
#include "rotation_cache.h"

#include "platform/table_memory.h"

namespace {
RotationCache* g_cache = nullptr;
}

void EnsureRotationCache() {
  if (g_cache != nullptr) return;
  void* block = AllocateTableMemory(sizeof(RotationCache));
  if (block == nullptr) return;
  g_cache = static_cast<RotationCache*>(block);
  // Zero is a usable tag, so a zero-filled slot would pass for a hit.
  for (CacheEntry& slot : g_cache->slots) slot.tag = kEmptyTag;
}

void ReleaseRotationCache() {
  if (g_cache == nullptr) return;
  FreeTableMemory(g_cache);
  g_cache = nullptr;
}

RotationCache* CurrentRotationCache() { return g_cache; }
