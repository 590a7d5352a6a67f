#pragma once
// The x86 kernel of the memo's runs of hits (memo_hits.h), SSE2, the x86
// baseline.

#include <cstdint>

#include "core/pixel_yc.h"
#include "yc/rotation_cache.h"

// Returns what MemoHitsPlain returns and writes the same pixels.
template <SlotSharing kSharing>
int32_t MemoHitsSse2(PIXEL_YC* pixels, int32_t count, const CacheEntry* slots, int16_t tag);
