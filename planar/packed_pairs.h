#pragma once

#include <cstdint>

// The dense tables' entries: both output components of one input pair in one
// word, so that a pair costs one read, and a table filled by several threads
// at once never shows half an entry. Written and read only through these.

// 8-bit samples: cb in the low byte, cr in the high one.
inline uint16_t PackNarrowPair(uint16_t cb, uint16_t cr) { return static_cast<uint16_t>(cb | cr << 8); }
inline uint8_t NarrowPairCb(uint16_t entry) { return static_cast<uint8_t>(entry); }
inline uint8_t NarrowPairCr(uint16_t entry) { return static_cast<uint8_t>(entry >> 8); }

// 9- and 10-bit samples: cb in the low 16 bits, cr in the high 16.
inline uint32_t PackWidePair(uint16_t cb, uint16_t cr) { return uint32_t{cb} | uint32_t{cr} << 16; }
inline uint16_t WidePairCb(uint32_t entry) { return static_cast<uint16_t>(entry); }
inline uint16_t WidePairCr(uint32_t entry) { return static_cast<uint16_t>(entry >> 16); }
