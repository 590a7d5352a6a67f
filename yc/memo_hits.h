#pragma once

#include <cstdint>

#include "core/cpu_level.h"
#include "core/pixel_yc.h"
#include "yc/rotation_cache.h"

// Pixels through the memo a group of kHitGroup at a time, while every pair of
// a group lies in the memo and hits. Returns how many pixels from the start
// were hits taken from the memo; the pixel after them is a miss, or starts a
// group with a pair outside the memo, or fewer than kHitGroup pixels are left.
// The caller takes those one at a time.
//
// The same function for a walk that owns the slots and for one that shares
// them with other walks at once (SlotSharing): one body, two forms, which the
// walk takes by how it holds the memo; so MemoHitsFor gives the pair.
inline constexpr int32_t kHitGroup = 8;

using MemoHitsFn = int32_t (*)(PIXEL_YC* pixels, int32_t count, const CacheEntry* slots, int16_t tag);

// The plain form, one pixel after another (memo_hits.cpp): what every kernel
// is held to.
template <SlotSharing kSharing>
int32_t MemoHitsPlain(PIXEL_YC* pixels, int32_t count, const CacheEntry* slots, int16_t tag);

// The forms of a level this CPU runs, for a walk that owns the slots and for
// one that shares them: the plain form at kReference, the SSE2 form
// (x86/memo_hits_x86.h) above it on x86; the plain form at every level on
// ARM64.
struct MemoHits {
  MemoHitsFn owned;
  MemoHitsFn shared;
};
MemoHits MemoHitsFor(CpuLevel level);
