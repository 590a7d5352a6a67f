#pragma once

#include <cstdint>
#include <vector>

// Maps N-bit chroma samples to the pairs the direct step turns and back, by
// table, rounding halves away from zero.
//
// 8 to 10 bits, on the host's scale: video range (16..240 at 8 bits, scaled
// by k = 2^(N-8)) onto the host's chroma -2048..2048,
//
//   yc = round((s - 128*k) * 2048 / (112*k))
//   s  = clamp(128*k + round(yc * 112*k / 2048), 0, 2^N - 1);
//
// 11 to 16 bits, on the samples' own scale widened to 16 bits, the widest
// the direct step's int16 pairs hold: every code a whole number m = 2^(16-N)
// of units, so that the definition's integer radius and truncation (less
// than two units) cost no code up to 14 bits,
//
//   yc = (s - 128*k) * m
//   s  = clamp(128*k + round(yc / m), 0, 2^N - 1).
//
// Every code survives the round trip at every depth.
class ChromaMapping {
 public:
  explicit ChromaMapping(int bits);

  // The first depth carried on its own widened scale.
  static constexpr int kFirstWideBits = 11;

  // A sample above the depth's maximum reads as the maximum.
  int16_t ToYc(uint16_t sample) const { return to_yc_[sample]; }
  uint16_t Maximum() const { return static_cast<uint16_t>(mask_); }
  uint16_t FromYc(int16_t yc) const { return from_yc_[static_cast<uint16_t>(yc)]; }

 private:
  uint32_t mask_;
  std::vector<int16_t> to_yc_;     // indexed by any 16-bit word, those above the maximum as it
  std::vector<uint16_t> from_yc_;  // indexed by the yc value's 16 bits
};
