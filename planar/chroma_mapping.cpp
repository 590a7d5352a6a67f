/*
 * Fills both lookup tables in the constructor, so that mapping a sample later costs one read.
 */
#include "planar/chroma_mapping.h"

#include <algorithm>

namespace {

int64_t DivideRounded(int64_t numerator, int64_t denominator) {
  const int64_t half = denominator / 2;
  // Integer division truncates toward zero, so negatives are rounded by magnitude: -3 over 2 gives
  // -2, as 3 over 2 gives 2.
  return numerator >= 0 ? (numerator + half) / denominator : -((-numerator + half) / denominator);
}

}  // namespace

ChromaMapping::ChromaMapping(int bits)
    : mask_((1u << bits) - 1), to_yc_(std::size_t{1} << 16), from_yc_(std::size_t{1} << 16) {
  const int64_t scale = int64_t{1} << (bits - 8);
  const int64_t center = 128 * scale;
  // yc = (s - center) * units / codes, and back: the host's 2048 units for
  // 112 * scale codes, or m units for one.
  const bool wide = bits >= kFirstWideBits;
  const int64_t units = wide ? int64_t{1} << (16 - bits) : 2048;
  const int64_t codes = wide ? 1 : 112 * scale;
  for (int64_t s = 0; s <= 0xFFFF; ++s) {
    // At 8 bits, 240 gives 112 * 2048 / 112 = 2048.
    to_yc_[s] = static_cast<int16_t>(DivideRounded((std::min<int64_t>(s, mask_) - center) * units, codes));
  }
  for (int64_t yc = -32768; yc <= 32767; ++yc) {
    const int64_t s = center + DivideRounded(yc * codes, units);
    // The cast puts negative yc in the upper half: -1 is entry 65535.
    from_yc_[static_cast<uint16_t>(yc)] = static_cast<uint16_t>(std::clamp<int64_t>(s, 0, mask_));
  }
}
