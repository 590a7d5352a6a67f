#pragma once

#include <gst/video/video.h>

#include <array>
#include <cstddef>
#include <cstdint>

// What the element does with each format it takes: YUV through the planar
// layer (chroma's depth and place in the word from GStreamer's own format
// description), packed RGBA forms through the RGBA layer, grey passed through.
enum class LayoutKind { kYuv, kRgba, kGrey, kNone };

struct VideoLayout {
  LayoutKind kind = LayoutKind::kNone;
  // RGBA forms: the byte of each of R, G, B and A (or the padding byte, which
  // passes as alpha does) within the pixel's four.
  std::array<uint8_t, 4> rgba_bytes{0, 1, 2, 3};
};

VideoLayout LayoutOf(GstVideoFormat format);

// Where component `comp` starts within its pixel, in bytes. GStreamer 1.22's
// table gives P010, P012 and P016 a V offset of 1 (as NV12's), which is
// inside U's 16-bit word: where two components share a plane, the one with
// the smaller offset comes first and the other one sample after it.
std::size_t ComponentOffset(const GstVideoFormatInfo* info, int comp);

// The formats of the element's pads, as caps.
#define QUENLOR_GST_FORMATS                                                                                  \
  "{ I420, YV12, Y42B, Y444, NV12, NV21, I420_10LE, I422_10LE, Y444_10LE, I420_12LE, I422_12LE, Y444_12LE, " \
  "Y444_16LE, P010_10LE, P012_LE, P016_LE, RGBA, BGRA, ARGB, ABGR, RGBx, BGRx, GRAY8, GRAY16_LE }"
