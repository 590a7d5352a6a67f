#pragma once

#include <cstdint>
#include <vector>

// Maps N-bit video-range chroma samples (16..240 at 8 bits, scaled by 2^(N-8))
// to the host's chroma (-2048..2048) and back, by table.
//
//   yc = round((s - 128*k) * 2048 / (112*k))           k = 2^(N-8)
//   s  = clamp(128*k + round(yc * 112*k / 2048), 0, 2^N - 1)
//
// rounding halves away from zero; at 8 bits every code survives the round trip.
class ChromaMapping {
 public:
  explicit ChromaMapping(int bits);

  // A sample above the depth's maximum reads as the maximum.
  int16_t ToYc(uint16_t sample) const { return to_yc_[sample]; }
  uint16_t Maximum() const { return static_cast<uint16_t>(mask_); }
  uint16_t FromYc(int16_t yc) const { return from_yc_[static_cast<uint16_t>(yc)]; }

 private:
  uint32_t mask_;
  std::vector<int16_t> to_yc_;     // indexed by any 16-bit word, those above the maximum as it
  std::vector<uint16_t> from_yc_;  // indexed by the yc value's 16 bits
};
