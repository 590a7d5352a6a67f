/*
 * Fills both lookup tables in the constructor with integer arithmetic, so each later conversion is
 * one read.
 */
#include "chroma_mapping.h"

#include <algorithm>

namespace {

int64_t DivideRounded(int64_t numerator, int64_t denominator) {
  const int64_t half = denominator / 2;
  // Division truncates towards zero, so negatives are rounded by magnitude: -3 over 2 gives -2.
  return numerator >= 0 ? (numerator + half) / denominator : -((-numerator + half) / denominator);
}

}  // namespace

ChromaMapping::ChromaMapping(int bits)
    : mask_((1u << bits) - 1), to_yc_(std::size_t{1} << 16), from_yc_(std::size_t{1} << 16) {
  const int64_t scale = int64_t{1} << (bits - 8);
  const int64_t center = 128 * scale;
  const int64_t range = 112 * scale;
  for (int64_t s = 0; s <= 0xFFFF; ++s) {
    to_yc_[s] = static_cast<int16_t>(DivideRounded((std::min<int64_t>(s, mask_) - center) * 2048, range));
  }
  for (int64_t yc = -32768; yc <= 32767; ++yc) {
    const int64_t s = center + DivideRounded(yc * range, 2048);
    // At 8 bits yc 32767 gives 1920, clamped to 255; yc -1 lands at index 65535.
    from_yc_[static_cast<uint16_t>(yc)] = static_cast<uint16_t>(std::clamp<int64_t>(s, 0, mask_));
  }
}
