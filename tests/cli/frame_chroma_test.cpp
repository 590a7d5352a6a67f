// The media path's chroma planes: each pixel format's samples gathered as the
// planar layer takes them and scattered back, the semi-planar and
// high-bit layouts among them, with luma and the unused low bits untouched.
#include "cli/media/frame_chroma.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

struct FrameDeleter {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};

std::unique_ptr<AVFrame, FrameDeleter> RandomFrame(AVPixelFormat format, int w, int h, uint32_t seed) {
  std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
  frame->format = format;
  frame->width = w;
  frame->height = h;
  EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
  std::mt19937 random(seed);
  for (int p = 0; p < 4 && frame->data[p] != nullptr; ++p) {
    for (int k = 0; k < frame->linesize[p] * h; ++k) frame->data[p][k] = static_cast<uint8_t>(random());
  }
  return frame;
}

// A sample as the pixel format's descriptor places it, read independently.
int SampleOf(const AVFrame& frame, const AVPixFmtDescriptor& desc, int c, int x, int y) {
  const AVComponentDescriptor& comp = desc.comp[c];
  const uint8_t* at = frame.data[comp.plane] + y * frame.linesize[comp.plane] + comp.offset + x * comp.step;
  const int word = comp.depth > 8 ? at[0] | at[1] << 8 : at[0];
  return (word >> comp.shift) & ((1 << comp.depth) - 1);
}

TEST(FrameChromaTest, GathersAndScattersEachLayout) {
  for (const AVPixelFormat format :
       {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV422P10LE, AV_PIX_FMT_YUV444P16LE, AV_PIX_FMT_NV12, AV_PIX_FMT_NV21,
        AV_PIX_FMT_P010LE, AV_PIX_FMT_P016LE, AV_PIX_FMT_NV24, AV_PIX_FMT_YUVA420P10LE}) {
    const AVPixFmtDescriptor& desc = *av_pix_fmt_desc_get(format);
    const int w = 7, h = 5;  // odd: the chroma planes round up
    auto frame = RandomFrame(format, w, h, 1);
    // Words hold their depth's bits only (P010's low six are zero), as decoders write them.
    if (desc.comp[1].depth > 8) {
      const int mask = ((1 << desc.comp[1].depth) - 1) << desc.comp[1].shift;
      for (int p = 0; p < 4 && frame->data[p] != nullptr; ++p) {
        for (int k = 0; k + 1 < frame->linesize[p] * h; k += 2) {
          const int word = (frame->data[p][k] | frame->data[p][k + 1] << 8) & mask;
          frame->data[p][k] = static_cast<uint8_t>(word), frame->data[p][k + 1] = static_cast<uint8_t>(word >> 8);
        }
      }
    }
    auto before = RandomFrame(format, w, h, 1);
    av_frame_copy(before.get(), frame.get());
    FrameChroma chroma(desc, w, h);
    chroma.Gather(*frame);
    const int cw = AV_CEIL_RSHIFT(w, desc.log2_chroma_w), ch = AV_CEIL_RSHIFT(h, desc.log2_chroma_h);
    ASSERT_EQ(chroma.samples(), static_cast<std::size_t>(cw * ch)) << desc.name;
    const int bytes = desc.comp[1].depth > 8 ? 2 : 1;
    const auto dense = [&](const uint8_t* plane, int k) {
      return bytes == 2 ? plane[2 * k] | plane[2 * k + 1] << 8 : plane[k];
    };
    for (int y = 0; y < ch; ++y) {
      for (int x = 0; x < cw; ++x) {
        ASSERT_EQ(dense(chroma.cb(), y * cw + x), SampleOf(*frame, desc, 1, x, y)) << desc.name;
        ASSERT_EQ(dense(chroma.cr(), y * cw + x), SampleOf(*frame, desc, 2, x, y)) << desc.name;
      }
    }
    // Turned around (each sample to the maximum less it) and back in place.
    const int maximum = (1 << desc.comp[1].depth) - 1;
    for (std::size_t k = 0; k < chroma.samples(); ++k) {
      for (uint8_t* plane : {chroma.cb(), chroma.cr()}) {
        const int v = maximum - dense(plane, static_cast<int>(k));
        if (bytes == 2) {
          plane[2 * k] = static_cast<uint8_t>(v), plane[2 * k + 1] = static_cast<uint8_t>(v >> 8);
        } else {
          plane[k] = static_cast<uint8_t>(v);
        }
      }
    }
    chroma.Scatter(*frame);
    for (int y = 0; y < ch; ++y) {
      for (int x = 0; x < cw; ++x) {
        for (int c = 1; c <= 2; ++c) {
          ASSERT_EQ(SampleOf(*frame, desc, c, x, y), maximum - SampleOf(*before, desc, c, x, y)) << desc.name;
        }
      }
    }
    // Luma and alpha as they were, and nothing of the chroma words beyond the samples.
    for (int y = 0; y < h; ++y) {
      ASSERT_EQ(std::memcmp(frame->data[0] + y * frame->linesize[0], before->data[0] + y * before->linesize[0],
                            static_cast<std::size_t>(w) * (desc.comp[0].depth > 8 ? 2 : 1)),
                0)
          << desc.name;
      if (desc.nb_components == 4) {
        const int p = desc.comp[3].plane;
        ASSERT_EQ(std::memcmp(frame->data[p] + y * frame->linesize[p], before->data[p] + y * before->linesize[p],
                              static_cast<std::size_t>(w) * 2),
                  0)
            << desc.name;
      }
    }
    if (desc.comp[1].shift > 0) {
      const int p = desc.comp[1].plane;
      for (int y = 0; y < ch; ++y)
        for (int k = 0; k < cw * 4; k += 2)
          ASSERT_EQ(frame->data[p][y * frame->linesize[p] + k] & 0x3F, 0) << desc.name;
    }
  }
}

}  // namespace
