#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/pixel_yc.h"
#include "core/platform/table_block.h"
#include "core/platform/table_memory.h"

// One slot of the memo: the tag it was filled under and the output pair.
struct CacheEntry {
  int16_t tag;
  int16_t cb;
  int16_t cr;
};

// The tag of a slot never filled. The track ranges give -2000..2000, but any
// 16-bit tag can be set, this one too: a setting with it must not use the memo.
inline constexpr int16_t kEmptyTag = 4000;
inline constexpr int32_t kCacheSide = 4096;
inline constexpr int32_t kCacheBias = 2048;

// One slot per input pair in -2048..2047, input cb as the first index.
struct RotationCache {
  CacheEntry slots[kCacheSide * kCacheSide];
};
static_assert(sizeof(CacheEntry) == 6, "slots are packed at 6 bytes");
static_assert(sizeof(RotationCache) == 100663296, "the memo is exactly 96 MiB");
static_assert(kCacheSide == 1 << 12, "CacheSlotIndex shifts by 12");

// The slot of an input pair whose components lie in -2048..2047, as indexes
// biased by kCacheBias: cb_index x 4096 + cr_index.
inline uint32_t CacheSlotIndex(uint32_t cb_index, uint32_t cr_index) { return (cb_index << 12) + cr_index; }

// Who may touch the slots while a walk runs. kShared: other threads rotating
// bands of the same frame (RotateClaimedRows), so every field is read and
// written as a 16-bit atomic: a fill writes the pair, then the tag with
// release; a reader that sees the tag with acquire sees that pair. All fills
// of one frame are made under its one tag and give a pair the same output, so
// a pair read after a matching tag is never a mix of two fills. On x86 these
// are the plain moves; only their order is fixed, and the pair takes two
// reads. kOwned: this walk alone (RotateFrameChroma, one thread, nothing else
// of the rotator meanwhile), so plain reads and writes, the pair in one.
enum class SlotSharing : uint8_t { kShared, kOwned };

template <SlotSharing kSharing>
inline int16_t LoadSlotTag(const CacheEntry& slot) {
  if constexpr (kSharing == SlotSharing::kOwned) {
    return slot.tag;
  } else {
    return std::atomic_ref<int16_t>(const_cast<int16_t&>(slot.tag)).load(std::memory_order_acquire);
  }
}

// The stored pair into the pixel; read only after LoadSlotTag matched. The
// pixel, which no other thread touches, takes both in one store.
template <SlotSharing kSharing>
inline void CopySlotPair(const CacheEntry& slot, PIXEL_YC& pixel) {
  if constexpr (kSharing == SlotSharing::kOwned) {
    std::memcpy(&pixel.cb, &slot.cb, 2 * sizeof(int16_t));
  } else {
    const int16_t pair[2] = {std::atomic_ref<int16_t>(const_cast<int16_t&>(slot.cb)).load(std::memory_order_relaxed),
                             std::atomic_ref<int16_t>(const_cast<int16_t&>(slot.cr)).load(std::memory_order_relaxed)};
    std::memcpy(&pixel.cb, pair, sizeof pair);
  }
}

// Fills the slot: the pair first, the tag last.
template <SlotSharing kSharing>
inline void FillSlot(CacheEntry& slot, int16_t cb, int16_t cr, int16_t tag) {
  if constexpr (kSharing == SlotSharing::kOwned) {
    slot = CacheEntry{tag, cb, cr};
  } else {
    std::atomic_ref<int16_t>(slot.cb).store(cb, std::memory_order_relaxed);
    std::atomic_ref<int16_t>(slot.cr).store(cr, std::memory_order_relaxed);
    std::atomic_ref<int16_t>(slot.tag).store(tag, std::memory_order_release);
  }
}
static_assert(offsetof(CacheEntry, cr) == offsetof(CacheEntry, cb) + sizeof(int16_t), "the pair is one word");
static_assert(std::atomic_ref<int16_t>::required_alignment <= alignof(CacheEntry));
static_assert(std::atomic_ref<int16_t>::is_always_lock_free);

// A block holding a RotationCache with every slot empty, or an empty block
// when the memory cannot be had. Its memory is PlatformTableMemory's huge
// pages where the system has them (ChromaRotator's default): every slot is
// written when the memo is made, and lookups land all over the 96 MiB, on
// 4 KiB pages nearly every one a TLB miss.
TableBlock MakeRotationCache(const TableMemory& memory);
