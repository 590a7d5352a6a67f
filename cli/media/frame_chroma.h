#pragma once

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Chroma of a decoded frame, gathered into two dense planes for the planar
// layer and scattered back: planar layouts and the semi-planar ones
// decoders hand out (NV12, NV21, P010, P016, ...), samples moved to the low
// bits (P010 keeps its ten in the high ones) and back, losslessly.
class FrameChroma {
 public:
  FrameChroma(const AVPixFmtDescriptor& desc, int w, int h)
      : desc_(desc),
        cw_(AV_CEIL_RSHIFT(w, desc.log2_chroma_w)),
        ch_(AV_CEIL_RSHIFT(h, desc.log2_chroma_h)),
        bits_(desc.comp[1].depth),
        bytes_(bits_ > 8 ? 2 : 1),
        cb_(static_cast<std::size_t>(cw_) * ch_ * bytes_),
        cr_(cb_.size()) {}

  int bits() const { return bits_; }
  std::size_t samples() const { return static_cast<std::size_t>(cw_) * ch_; }
  uint8_t* cb() { return cb_.data(); }
  uint8_t* cr() { return cr_.data(); }

  void Gather(const AVFrame& frame) { Move(const_cast<AVFrame&>(frame), false); }  // only read
  void Scatter(AVFrame& frame) { Move(frame, true); }

 private:
  void Move(AVFrame& frame, bool back) {
    for (int c = 1; c <= 2; ++c) {
      const AVComponentDescriptor& comp = desc_.comp[c];
      uint8_t* dense = c == 1 ? cb_.data() : cr_.data();
      for (int y = 0; y < ch_; ++y) {
        uint8_t* row =
            frame.data[comp.plane] + static_cast<std::ptrdiff_t>(y) * frame.linesize[comp.plane] + comp.offset;
        for (int x = 0; x < cw_; ++x) {
          uint8_t* at = row + static_cast<std::ptrdiff_t>(x) * comp.step;
          uint8_t* mine = dense + (static_cast<std::size_t>(y) * cw_ + x) * bytes_;
          if (bytes_ == 1) {
            if (back) {
              *at = *mine;
            } else {
              *mine = *at;
            }
            continue;
          }
          uint16_t word, sample;
          if (back) {
            std::memcpy(&sample, mine, 2);
            word = static_cast<uint16_t>(sample << comp.shift);
            std::memcpy(at, &word, 2);
          } else {
            std::memcpy(&word, at, 2);
            sample = static_cast<uint16_t>(word >> comp.shift);
            std::memcpy(mine, &sample, 2);
          }
        }
      }
    }
  }

  const AVPixFmtDescriptor& desc_;
  int cw_, ch_, bits_, bytes_;
  std::vector<uint8_t> cb_, cr_;
};
