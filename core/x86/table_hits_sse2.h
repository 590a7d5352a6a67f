#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "pixel_yc.h"
#include "rotation_cache.h"

// kHitGroup pixels through the table at once, if all are in range and hit:
// the index arithmetic and the range test run in registers, so a run of hits
// costs one branch per group. Writes nothing unless it returns true.
inline constexpr int kHitGroup = 8;

inline bool TryHitGroup(PIXEL_YC* pixels, const CacheEntry* slots, int16_t tag) {
  int32_t pairs[kHitGroup];
  for (int k = 0; k < kHitGroup; ++k) std::memcpy(&pairs[k], &pixels[k].cb, sizeof pairs[k]);
  // Built from the scalars, not loaded back: a wide load of narrow stores stalls.
  const __m128i bias = _mm_set1_epi32(kCacheBias);
  const __m128i high = _mm_set1_epi32(~(kCacheSide - 1));
  int32_t slot[kHitGroup];
  __m128i outside = _mm_setzero_si128();
  for (int h = 0; h < kHitGroup; h += 4) {
    const __m128i p = _mm_set_epi32(pairs[h + 3], pairs[h + 2], pairs[h + 1], pairs[h]);
    const __m128i cb_index = _mm_add_epi32(_mm_srai_epi32(_mm_slli_epi32(p, 16), 16), bias);
    const __m128i cr_index = _mm_add_epi32(_mm_srai_epi32(p, 16), bias);
    outside = _mm_or_si128(outside, _mm_and_si128(_mm_or_si128(cb_index, cr_index), high));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(slot + h), _mm_add_epi32(_mm_slli_epi32(cb_index, 12), cr_index));
  }
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(outside, _mm_setzero_si128())) != 0xFFFF) return false;
  uint32_t out[kHitGroup];
  unsigned differ = 0;
  for (int k = 0; k < kHitGroup; ++k) {
    const CacheEntry& entry = slots[slot[k]];
    differ |= static_cast<uint16_t>(entry.tag ^ tag);
    std::memcpy(&out[k], &entry.cb, sizeof out[k]);
  }
  if (differ != 0) return false;
  for (int k = 0; k < kHitGroup; ++k) std::memcpy(&pixels[k].cb, &out[k], sizeof out[k]);
  return true;
}
