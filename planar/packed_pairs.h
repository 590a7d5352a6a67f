#pragma once

#include <cstdint>

// The tables' entries: both output components of one input pair in one word,
// so that a pair costs one read, and a table filled by several threads at
// once never shows half an entry. Written and read only through these.

// 8-bit samples: cb in the low byte, cr in the high one.
inline uint16_t PackNarrowPair(uint16_t cb, uint16_t cr) { return static_cast<uint16_t>(cb | cr << 8); }
inline uint8_t NarrowPairCb(uint16_t entry) { return static_cast<uint8_t>(entry); }
inline uint8_t NarrowPairCr(uint16_t entry) { return static_cast<uint8_t>(entry >> 8); }

// 9- to 16-bit samples: cb in the low 16 bits, cr in the high 16.
inline uint32_t PackWidePair(uint16_t cb, uint16_t cr) { return uint32_t{cb} | uint32_t{cr} << 16; }
inline uint16_t WidePairCb(uint32_t entry) { return static_cast<uint16_t>(entry); }
inline uint16_t WidePairCr(uint32_t entry) { return static_cast<uint16_t>(entry >> 16); }

// The host's rotated pair. Zero is an entry never filled: zeroed memory is an
// empty table. It stands for (-32768, -32768), which no rotation of a pair in
// the table's range (|cb|, |cr| <= 2048, so at most 2897 after) can give.
inline constexpr uint32_t kHostPairFlip = 0x80008000u;
inline constexpr uint32_t kHostPairEmpty = 0;
inline uint32_t PackHostPair(int16_t cb, int16_t cr) {
  return PackWidePair(static_cast<uint16_t>(cb), static_cast<uint16_t>(cr)) ^ kHostPairFlip;
}
inline int16_t HostPairCb(uint32_t entry) { return static_cast<int16_t>(WidePairCb(entry ^ kHostPairFlip)); }
inline int16_t HostPairCr(uint32_t entry) { return static_cast<int16_t>(WidePairCr(entry ^ kHostPairFlip)); }
