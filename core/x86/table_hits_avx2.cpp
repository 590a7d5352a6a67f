#include "table_hits_avx2.h"

#include <immintrin.h>

#include <cstddef>
#include <cstring>

#include "table_hits.h"

// Compiled with -mavx2: everything here but the entry point stays in this
// file, so no inline function of another file is made with AVX2 instructions.
namespace {

static_assert(kHitGroup == 8, "one gather of 8 dwords covers a group");
static_assert(offsetof(CacheEntry, tag) == 0 && offsetof(CacheEntry, cb) == 2 && offsetof(CacheEntry, cr) == 4);

// The (cb, cr) words of 4 pixels (24 bytes) as 4 dwords, reading no byte
// outside them (as in table_hits_sse2.h).
__m128i LoadPairsOf4(const char* bytes) {
  __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  __m128i b = _mm_srli_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 8)), 2);
  a = _mm_shufflelo_epi16(a, _MM_SHUFFLE(3, 3, 2, 1));
  b = _mm_shufflehi_epi16(b, _MM_SHUFFLE(3, 3, 2, 1));
  return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(2, 1, 2, 0)));
}

// cb + 2048 and cr + 2048 of 8 pixels in the halves of 8 dwords; a half
// outside 0..4095 shows in its top 4 bits (see table_hits_sse2.h).
__m256i IndexesOf8(const PIXEL_YC* pixels) {
  const char* bytes = reinterpret_cast<const char*>(pixels);
  const __m256i pairs =
      _mm256_inserti128_si256(_mm256_castsi128_si256(LoadPairsOf4(bytes)), LoadPairsOf4(bytes + 24), 1);
  return _mm256_sub_epi32(_mm256_xor_si256(pairs, _mm256_set1_epi32(static_cast<int32_t>(0x80008000u))),
                          _mm256_set1_epi32(0x78007800));
}

// Byte offset of each slot: cb_index * 4096 * 6 + cr_index * 6.
__m256i SlotOffsets(__m256i indexes) {
  return _mm256_madd_epi16(indexes, _mm256_set1_epi32((6 << 16) | (kCacheSide * 6)));
}

// Writes the 8 pairs (dwords cb | cr << 16) into the pixels' cb and cr, y kept.
void StorePairsOf8(PIXEL_YC* pixels, __m256i pairs) {
  char* bytes = reinterpret_cast<char*>(pixels);
  const __m128i lo = _mm256_castsi256_si128(pairs);       // pairs 0..3
  const __m128i hi = _mm256_extracti128_si256(pairs, 1);  // pairs 4..7
  constexpr char z = -128;  // a byte of zero
  // Bytes 0..15 hold y0 cb0 cr0 y1 cb1 cr1 y2 cb2; 16..31 cr2 y3 cb3 cr3 y4 cb4
  // cr4 y5; 32..47 cb5 cr5 y6 cb6 cr6 y7 cb7 cr7.
  const __m128i part0 = _mm_shuffle_epi8(lo, _mm_setr_epi8(z, z, 0, 1, 2, 3, z, z, 4, 5, 6, 7, z, z, 8, 9));
  const __m128i part1 =
      _mm_or_si128(_mm_shuffle_epi8(lo, _mm_setr_epi8(10, 11, z, z, 12, 13, 14, 15, z, z, z, z, z, z, z, z)),
                   _mm_shuffle_epi8(hi, _mm_setr_epi8(z, z, z, z, z, z, z, z, z, z, 0, 1, 2, 3, z, z)));
  const __m128i part2 = _mm_shuffle_epi8(hi, _mm_setr_epi8(4, 5, 6, 7, z, z, 8, 9, 10, 11, z, z, 12, 13, 14, 15));
  auto* at = reinterpret_cast<__m128i*>(bytes);
  _mm_storeu_si128(at, _mm_blend_epi16(_mm_loadu_si128(at), part0, 0xB6));
  _mm_storeu_si128(at + 1, _mm_blend_epi16(_mm_loadu_si128(at + 1), part1, 0x6D));
  _mm_storeu_si128(at + 2, _mm_blend_epi16(_mm_loadu_si128(at + 2), part2, 0xDB));
}

}  // namespace

int32_t RotateRunOfHitsAvx2(PIXEL_YC* pixels, int32_t count, const CacheEntry* slots, int16_t tag) {
  const char* table = reinterpret_cast<const char*>(slots);
  // The tag in the high half, where the gathered dword's low word (the tag) is shifted.
  const __m256i wanted = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(tag)) << 16));
  const __m256i high = _mm256_set1_epi32(static_cast<int32_t>(0xF000F000u));
  int32_t done = 0;
  for (; done + kHitGroup <= count; done += kHitGroup) {
    const __m256i indexes = IndexesOf8(pixels + done);
    if (!_mm256_testz_si256(indexes, high)) break;
    const __m256i offsets = SlotOffsets(indexes);
    // Dword at the slot: tag | cb << 16; two bytes on: cb | cr << 16. Neither
    // reads beyond the slot.
    const __m256i tags = _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), offsets, 1);
    const __m256i pairs = _mm256_i32gather_epi32(reinterpret_cast<const int*>(table + 2), offsets, 1);
    const auto hits = static_cast<uint32_t>(
        _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_slli_epi32(tags, 16), wanted))));
    if (hits == 0xFF) {
      StorePairsOf8(pixels + done, pairs);
      continue;
    }
    // The hits before the first miss are written, as the plain form does.
    alignas(32) uint32_t pair_words[kHitGroup];
    _mm256_store_si256(reinterpret_cast<__m256i*>(pair_words), pairs);
    int32_t k = 0;
    for (; (hits >> k) & 1; ++k) std::memcpy(&pixels[done + k].cb, &pair_words[k], sizeof pair_words[k]);
    return done + k;
  }
  return done;
}
