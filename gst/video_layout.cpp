/*
 * Sorts GStreamer formats by the handling they need and works out where a component starts in its
 * pixel, both from the arguments alone, with no state kept.
 */
#include "gst/video_layout.h"

VideoLayout LayoutOf(GstVideoFormat format) {
  switch (format) {
    case GST_VIDEO_FORMAT_I420:
    case GST_VIDEO_FORMAT_YV12:
    case GST_VIDEO_FORMAT_Y42B:
    case GST_VIDEO_FORMAT_Y444:
    case GST_VIDEO_FORMAT_NV12:
    case GST_VIDEO_FORMAT_NV21:
    case GST_VIDEO_FORMAT_I420_10LE:
    case GST_VIDEO_FORMAT_I422_10LE:
    case GST_VIDEO_FORMAT_Y444_10LE:
    case GST_VIDEO_FORMAT_I420_12LE:
    case GST_VIDEO_FORMAT_I422_12LE:
    case GST_VIDEO_FORMAT_Y444_12LE:
    case GST_VIDEO_FORMAT_Y444_16LE:
    case GST_VIDEO_FORMAT_P010_10LE:
    case GST_VIDEO_FORMAT_P012_LE:
    case GST_VIDEO_FORMAT_P016_LE: return {LayoutKind::kYuv, {}};
    case GST_VIDEO_FORMAT_RGBA:
    case GST_VIDEO_FORMAT_RGBx: return {LayoutKind::kRgba, {0, 1, 2, 3}};
    case GST_VIDEO_FORMAT_BGRA:
    case GST_VIDEO_FORMAT_BGRx: return {LayoutKind::kRgba, {2, 1, 0, 3}};
    // Entries are indexed by R, G, B, A and hold byte positions: alpha leads here at byte 0, so R,
    // G and B are at 1, 2 and 3.
    case GST_VIDEO_FORMAT_ARGB: return {LayoutKind::kRgba, {1, 2, 3, 0}};
    case GST_VIDEO_FORMAT_ABGR: return {LayoutKind::kRgba, {3, 2, 1, 0}};
    case GST_VIDEO_FORMAT_GRAY8:
    case GST_VIDEO_FORMAT_GRAY16_LE: return {LayoutKind::kGrey, {}};
    // A format not listed gets kNone, the struct's default.
    default: return {};
  }
}

std::size_t ComponentOffset(const GstVideoFormatInfo* info, int comp) {
  const std::size_t offset = static_cast<std::size_t>(GST_VIDEO_FORMAT_INFO_POFFSET(info, comp));
  if (comp != 1 && comp != 2) return offset;
  // Swaps 1 and 2, giving the other chroma component.
  const int other = 3 - comp;
  if (GST_VIDEO_FORMAT_INFO_PLANE(info, comp) != GST_VIDEO_FORMAT_INFO_PLANE(info, other)) return offset;
  const std::size_t sample = GST_VIDEO_FORMAT_INFO_DEPTH(info, comp) > 8 ? 2 : 1;
  // For P010, V's offset 1 exceeds U's 0, so V gets 2 and U gets 0.
  return offset > static_cast<std::size_t>(GST_VIDEO_FORMAT_INFO_POFFSET(info, other)) ? sample : 0;
}
