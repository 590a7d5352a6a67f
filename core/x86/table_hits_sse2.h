#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "pixel_yc.h"
#include "rotation_cache.h"

// Groups of kHitGroup pixels through the table at once while all are in range
// and hit: the slot offsets and the range test are computed in registers, each
// slot is read with one 8-byte load (tag, cb, cr and the next slot's tag), and
// a run of hits costs one branch per group.
inline constexpr int32_t kHitGroup = 8;

namespace table_hits_detail {

// The 8-byte read of the very last slot would end 2 bytes past the table.
inline constexpr int32_t kLastSlotOffset = (kCacheSide * kCacheSide - 1) * static_cast<int32_t>(sizeof(CacheEntry));

// The (cb, cr) words of 4 pixels (24 bytes) as 4 dwords, reading no byte
// outside them.
inline __m128i LoadPairsOf4(const char* bytes) {
  // a holds words y0 cb0 cr0 y1 cb1 cr1 y2 cb2; b the words from cr1 on, loaded
  // from byte 8 and shifted, so that the load ends with pixel 3.
  __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  __m128i b = _mm_srli_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 8)), 2);
  a = _mm_shufflelo_epi16(a, _MM_SHUFFLE(3, 3, 2, 1));  // dword 0: pair 0, dword 2: pair 1
  b = _mm_shufflehi_epi16(b, _MM_SHUFFLE(3, 3, 2, 1));  // dword 1: pair 2, dword 2: pair 3
  return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(2, 1, 2, 0)));
}

// Byte offsets of the 8 pixels' slots; false if any pair lies outside the
// table or on its last slot.
inline bool SlotOffsetsOf8(const PIXEL_YC* pixels, uint32_t* offsets) {
  const char* bytes = reinterpret_cast<const char*>(pixels);
  // cb and cr + 2048 in each 16-bit half: flipping the sign bits makes them
  // offset binary, and a half outside 0..4095 shows in its top 4 bits (a borrow
  // from the low half only happens when that half is outside already).
  const __m128i sign = _mm_set1_epi32(static_cast<int32_t>(0x80008000u));
  const __m128i to_index = _mm_set1_epi32(0x78007800);
  const __m128i high = _mm_set1_epi32(static_cast<int32_t>(0xF000F000u));
  // offset = cb_index * 4096 * 6 + cr_index * 6, one multiply-add per pixel
  const __m128i slot_bytes = _mm_set1_epi32((6 << 16) | (kCacheSide * 6));
  const __m128i last = _mm_set1_epi32(kLastSlotOffset);
  const __m128i index0 = _mm_sub_epi32(_mm_xor_si128(LoadPairsOf4(bytes), sign), to_index);
  const __m128i index1 = _mm_sub_epi32(_mm_xor_si128(LoadPairsOf4(bytes + 24), sign), to_index);
  const __m128i offset0 = _mm_madd_epi16(index0, slot_bytes);
  const __m128i offset1 = _mm_madd_epi16(index1, slot_bytes);
  __m128i refused = _mm_and_si128(_mm_or_si128(index0, index1), high);
  refused = _mm_or_si128(refused, _mm_or_si128(_mm_cmpeq_epi32(offset0, last), _mm_cmpeq_epi32(offset1, last)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(offsets), offset0);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(offsets + 4), offset1);
  return _mm_movemask_epi8(_mm_cmpeq_epi32(refused, _mm_setzero_si128())) == 0xFFFF;
}

}  // namespace table_hits_detail

// Writes nothing unless it returns true.
inline bool TryHitGroup(PIXEL_YC* pixels, const char* table, int16_t tag) {
  using namespace table_hits_detail;
  uint32_t offsets[kHitGroup];
  if (!SlotOffsetsOf8(pixels, offsets)) return false;
#if defined(__x86_64__)
  // Enough general registers to hold all eight slots.
  uint64_t entry[kHitGroup];
  for (int k = 0; k < kHitGroup; ++k) std::memcpy(&entry[k], table + offsets[k], sizeof entry[k]);
  uint64_t differ = 0;
  for (int k = 0; k < kHitGroup; ++k) differ |= entry[k] ^ static_cast<uint16_t>(tag);
  if (static_cast<uint16_t>(differ) != 0) return false;
  for (int k = 0; k < kHitGroup; ++k) {
    const auto pair = static_cast<uint32_t>(entry[k] >> 16);
    std::memcpy(&pixels[k].cb, &pair, sizeof pair);
  }
#else
  // 32-bit x86 has too few: two slots to an SSE register.
  __m128i entries[kHitGroup / 2];
  for (int h = 0; h < kHitGroup / 2; ++h) {
    entries[h] = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + offsets[2 * h])),
                                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + offsets[2 * h + 1])));
  }
  const __m128i want = _mm_set1_epi16(tag);
  const __m128i same = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi16(entries[0], want), _mm_cmpeq_epi16(entries[1], want)),
                                     _mm_and_si128(_mm_cmpeq_epi16(entries[2], want), _mm_cmpeq_epi16(entries[3], want)));
  // The tags are words 0 and 4: bytes 0, 1, 8 and 9 of the mask.
  if ((_mm_movemask_epi8(same) & 0x0303) != 0x0303) return false;
  char* out = reinterpret_cast<char*>(pixels);
  for (int h = 0; h < kHitGroup / 2; ++h) {
    const __m128i pairs = _mm_srli_si128(entries[h], 2);  // dword 0: first pair, dword 2: second
    const int32_t first = _mm_cvtsi128_si32(pairs);
    const int32_t second = _mm_cvtsi128_si32(_mm_srli_si128(pairs, 8));
    std::memcpy(out + 12 * h + 2, &first, sizeof first);
    std::memcpy(out + 12 * h + 8, &second, sizeof second);
  }
#endif
  return true;
}

// How many pixels from the start went through whole groups of hits; the pixel
// after them starts a group that did not (or fewer than kHitGroup are left).
inline int32_t RotateRunOfHits(PIXEL_YC* pixels, int32_t count, const CacheEntry* slots, int16_t tag) {
  const char* table = reinterpret_cast<const char*>(slots);
  int32_t done = 0;
  while (done + kHitGroup <= count && TryHitGroup(pixels + done, table, tag)) done += kHitGroup;
  return done;
}
