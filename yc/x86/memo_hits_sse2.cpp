#include "yc/x86/memo_hits_x86.h"

#include <emmintrin.h>

#include <cstdint>

#include "yc/memo_hits.h"
#include "core/pixel_yc.h"
#include "yc/rotation_cache.h"

// MemoHitsPlain (memo_hits.cpp) with the slot offsets and the range test
// of a group computed in registers with one branch; then each pixel costs a tag
// compare and the pair's two reads and writes.
static_assert(kHitGroup == 8, "two loads of 4 pairs make a group");

namespace {

// The (cb, cr) words of 4 pixels (24 bytes) as 4 dwords, reading no byte
// outside them.
__m128i LoadPairsOf4(const char* bytes) {
  // a holds words y0 cb0 cr0 y1 cb1 cr1 y2 cb2; b the words from cr1 on, loaded
  // from byte 8 and shifted, so that the load ends with pixel 3.
  __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  __m128i b = _mm_srli_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 8)), 2);
  a = _mm_shufflelo_epi16(a, _MM_SHUFFLE(3, 3, 2, 1));  // dword 0: pair 0, dword 2: pair 1
  b = _mm_shufflehi_epi16(b, _MM_SHUFFLE(3, 3, 2, 1));  // dword 1: pair 2, dword 2: pair 3
  return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(2, 1, 2, 0)));
}

// Byte offsets of the 8 pixels' slots; false if any pair lies outside the memo.
bool SlotOffsetsOf8(const PIXEL_YC* pixels, uint32_t* offsets) {
  const char* bytes = reinterpret_cast<const char*>(pixels);
  // cb and cr + 2048 in each 16-bit half: flipping the sign bits makes them
  // offset binary, and a half outside 0..4095 shows in its top 4 bits (a borrow
  // from the low half only happens when that half is outside already).
  const __m128i sign = _mm_set1_epi32(static_cast<int32_t>(0x80008000u));
  const __m128i to_index = _mm_set1_epi32(0x78007800);
  const __m128i high = _mm_set1_epi32(static_cast<int32_t>(0xF000F000u));
  // offset = cb_index * 4096 * 6 + cr_index * 6, one multiply-add per pixel
  const __m128i slot_bytes = _mm_set1_epi32((6 << 16) | (kCacheSide * 6));
  const __m128i index0 = _mm_sub_epi32(_mm_xor_si128(LoadPairsOf4(bytes), sign), to_index);
  const __m128i index1 = _mm_sub_epi32(_mm_xor_si128(LoadPairsOf4(bytes + 24), sign), to_index);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(offsets), _mm_madd_epi16(index0, slot_bytes));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(offsets + 4), _mm_madd_epi16(index1, slot_bytes));
  const __m128i outside = _mm_and_si128(_mm_or_si128(index0, index1), high);
  return _mm_movemask_epi8(_mm_cmpeq_epi32(outside, _mm_setzero_si128())) == 0xFFFF;
}

}  // namespace

template <SlotSharing kSharing>
int32_t MemoHitsSse2(PIXEL_YC* pixels, int32_t count, const CacheEntry* slots, int16_t tag) {
  const char* memo = reinterpret_cast<const char*>(slots);
  int32_t done = 0;
  for (; done + kHitGroup <= count; done += kHitGroup) {
    uint32_t offsets[kHitGroup];
    if (!SlotOffsetsOf8(pixels + done, offsets)) break;
      // Unrolled, so that the offsets stay in registers: the slot accesses
      // being atomic, the compiler no longer does it by itself.
#pragma GCC unroll 8
    for (int32_t k = 0; k < kHitGroup; ++k) {
      const auto& slot = *reinterpret_cast<const CacheEntry*>(memo + offsets[k]);
      if (LoadSlotTag<kSharing>(slot) != tag) return done + k;
      CopySlotPair<kSharing>(slot, pixels[done + k]);
    }
  }
  return done;
}

template int32_t MemoHitsSse2<SlotSharing::kOwned>(PIXEL_YC*, int32_t, const CacheEntry*, int16_t);
template int32_t MemoHitsSse2<SlotSharing::kShared>(PIXEL_YC*, int32_t, const CacheEntry*, int16_t);
