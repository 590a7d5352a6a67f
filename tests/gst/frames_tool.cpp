// Frames in GStreamer's layouts for the element's host tests, and the command's
// and the RGBA reference's frames put in the same layouts to compare.
//
//   frames_tool layout FORMAT W H PAD        rawvideoparse's properties for it
//   frames_tool make FORMAT W H PAD N SEED   N frames of random samples
//   frames_tool y4m FORMAT W H PAD < RAW     the frames as the command reads them
//   frames_tool rgba FORMAT W H PAD < RAW    RGBA forms as tight RGBA frames
//   frames_tool compare FORMAT W H PAD IN OUT WANT [FRAME]
//
// PAD widens every plane's rows by that many bytes beyond GStreamer's own
// strides (strides wider than widths); the planes follow one another, as
// rawvideoparse is told (its frames end with the last plane's last row). `compare` builds what OUT must be from IN
// (luma, alpha, padding, untouched) and WANT (the command's Y4M output, or rgba_correct's frames), for every frame or
// only FRAME, and checks OUT byte for byte: exit 0 and a line of what was equal, or 1 and the first difference.
#include <gst/video/video.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "gst/video_layout.h"

namespace {

struct Layout {
  GstVideoInfo info;
  std::size_t frame_bytes;
};

Layout LayoutFor(const char* name, int w, int h, int pad) {
  const GstVideoFormat format = gst_video_format_from_string(name);
  if (format == GST_VIDEO_FORMAT_UNKNOWN) {
    std::fprintf(stderr, "frames_tool: unknown format %s\n", name);
    std::exit(2);
  }
  Layout l;
  gst_video_info_set_format(&l.info, format, static_cast<guint>(w), static_cast<guint>(h));
  std::size_t offset = 0;
  for (guint p = 0; p < GST_VIDEO_INFO_N_PLANES(&l.info); ++p) {
    l.info.stride[p] += pad;
    l.info.offset[p] = offset;
    // The plane's rows: those of its first component.
    guint comp[GST_VIDEO_MAX_COMPONENTS];
    gst_video_format_info_component(l.info.finfo, p, reinterpret_cast<gint*>(comp));
    offset += static_cast<std::size_t>(l.info.stride[p]) *
              static_cast<std::size_t>(GST_VIDEO_INFO_COMP_HEIGHT(&l.info, comp[0]));
  }
  l.frame_bytes = offset;
  return l;
}

std::vector<uint8_t> ReadAll(std::istream& in) {
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "frames_tool: cannot read %s\n", path);
    std::exit(2);
  }
  return ReadAll(in);
}

void Write(const std::vector<uint8_t>& bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stdout); }

// Where sample (x, y) of component c of a frame starting at `frame` is, and
// its value (shifted down to the low bits).
std::size_t SampleAt(const Layout& l, int c, int x, int y) {
  const GstVideoFormatInfo* f = l.info.finfo;
  return l.info.offset[GST_VIDEO_FORMAT_INFO_PLANE(f, c)] + ComponentOffset(f, c) +
         static_cast<std::size_t>(y) * static_cast<std::size_t>(l.info.stride[GST_VIDEO_FORMAT_INFO_PLANE(f, c)]) +
         static_cast<std::size_t>(x) * static_cast<std::size_t>(GST_VIDEO_FORMAT_INFO_PSTRIDE(f, c));
}

int Depth(const Layout& l) { return static_cast<int>(GST_VIDEO_INFO_COMP_DEPTH(&l.info, 0)); }
int Bytes(const Layout& l) { return Depth(l) > 8 ? 2 : 1; }
int Shift(const Layout& l, int c) { return static_cast<int>(GST_VIDEO_FORMAT_INFO_SHIFT(l.info.finfo, c)); }

uint16_t Get(const Layout& l, const uint8_t* frame, int c, int x, int y) {
  const uint8_t* at = frame + SampleAt(l, c, x, y);
  const uint16_t word = Bytes(l) == 1 ? at[0] : static_cast<uint16_t>(at[0] | at[1] << 8);
  return static_cast<uint16_t>(word >> Shift(l, c));
}

void Set(const Layout& l, uint8_t* frame, int c, int x, int y, uint16_t value) {
  uint8_t* at = frame + SampleAt(l, c, x, y);
  const uint16_t word = static_cast<uint16_t>(value << Shift(l, c));
  at[0] = static_cast<uint8_t>(word);
  if (Bytes(l) == 2) at[1] = static_cast<uint8_t>(word >> 8);
}

int CompWidth(const Layout& l, int c) { return static_cast<int>(GST_VIDEO_INFO_COMP_WIDTH(&l.info, c)); }
int CompHeight(const Layout& l, int c) { return static_cast<int>(GST_VIDEO_INFO_COMP_HEIGHT(&l.info, c)); }

std::string Y4mColourSpace(const Layout& l) {
  const int sx = GST_VIDEO_FORMAT_INFO_W_SUB(l.info.finfo, 1), sy = GST_VIDEO_FORMAT_INFO_H_SUB(l.info.finfo, 1);
  const std::string layout = sx == 1 && sy == 1 ? "420" : sx == 1 ? "422" : "444";
  if (Depth(l) == 8) return layout == "420" ? "420jpeg" : layout;
  return layout + "p" + std::to_string(Depth(l));
}

int Frames(const Layout& l, const std::vector<uint8_t>& raw, const char* what) {
  if (raw.size() % l.frame_bytes != 0) {
    std::fprintf(stderr, "frames_tool: %s is %zu bytes, not whole frames of %zu\n", what, raw.size(), l.frame_bytes);
    std::exit(1);
  }
  return static_cast<int>(raw.size() / l.frame_bytes);
}

// The Y4M stream's frames, each its three planes (header lines skipped).
std::vector<std::vector<uint8_t>> Y4mFrames(const std::vector<uint8_t>& y4m) {
  std::vector<std::vector<uint8_t>> frames;
  std::size_t at = 0;
  const auto line_end = [&] {
    const void* nl = std::memchr(y4m.data() + at, '\n', y4m.size() - at);
    if (nl == nullptr) return y4m.size();
    return static_cast<std::size_t>(static_cast<const uint8_t*>(nl) - y4m.data());
  };
  at = line_end() + 1;
  std::size_t frame_bytes = 0;
  while (at < y4m.size()) {
    const std::size_t header_end = line_end();
    at = header_end + 1;
    if (frame_bytes == 0) {
      // The frame's size from the next FRAME line, or the end.
      const uint8_t* next = static_cast<const uint8_t*>(memmem(y4m.data() + at, y4m.size() - at, "FRAME", 5));
      frame_bytes = next == nullptr ? y4m.size() - at : static_cast<std::size_t>(next - (y4m.data() + at));
    }
    frames.emplace_back(y4m.begin() + static_cast<std::ptrdiff_t>(at),
                        y4m.begin() + static_cast<std::ptrdiff_t>(std::min(y4m.size(), at + frame_bytes)));
    at += frame_bytes;
  }
  return frames;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: frames_tool layout|make|y4m|rgba|compare FORMAT W H PAD ...\n");
    return 2;
  }
  gst_init(nullptr, nullptr);
  const std::string mode = argv[1];
  const Layout l = LayoutFor(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
  const VideoLayout kind = LayoutOf(GST_VIDEO_INFO_FORMAT(&l.info));
  const int w = std::atoi(argv[3]), h = std::atoi(argv[4]);

  if (mode == "layout") {
    GEnumClass* formats = static_cast<GEnumClass*>(g_type_class_ref(GST_TYPE_VIDEO_FORMAT));
    std::printf("format=%s width=%d height=%d frame-size=%zu plane-strides=<",
                g_enum_get_value(formats, GST_VIDEO_INFO_FORMAT(&l.info))->value_nick, w, h, l.frame_bytes);
    for (guint p = 0; p < GST_VIDEO_INFO_N_PLANES(&l.info); ++p) std::printf("%s%d", p ? "," : "", l.info.stride[p]);
    std::printf("> plane-offsets=<");
    for (guint p = 0; p < GST_VIDEO_INFO_N_PLANES(&l.info); ++p) {
      std::printf("%s%zu", p ? "," : "", l.info.offset[p]);
    }
    std::printf(">\n");
    return 0;
  }
  if (mode == "make" && argc >= 8) {
    const int n = std::atoi(argv[6]);
    std::mt19937 random(static_cast<uint32_t>(std::atoi(argv[7])));
    std::vector<uint8_t> frames(l.frame_bytes * static_cast<std::size_t>(n));
    // Padding and the bits below shifted samples are noise too: they must come
    // through as they were (padding) or as the command writes them (0).
    for (uint8_t& b : frames) b = static_cast<uint8_t>(random());
    if (kind.kind != LayoutKind::kRgba) {
      const uint32_t top = 1u << Depth(l);
      for (int f = 0; f < n; ++f) {
        uint8_t* frame = frames.data() + l.frame_bytes * static_cast<std::size_t>(f);
        for (int c = 0; c < static_cast<int>(GST_VIDEO_INFO_N_COMPONENTS(&l.info)); ++c) {
          for (int y = 0; y < CompHeight(l, c); ++y) {
            for (int x = 0; x < CompWidth(l, c); ++x) Set(l, frame, c, x, y, static_cast<uint16_t>(random() % top));
          }
        }
        if (Shift(l, 1) != 0) {
          // Noise below the samples as well, kept for luma, cleared for chroma.
          for (int c = 0; c < 3; ++c) {
            for (int y = 0; y < CompHeight(l, c); ++y) {
              for (int x = 0; x < CompWidth(l, c); ++x)
                frame[SampleAt(l, c, x, y)] |= random() & ((1u << Shift(l, c)) - 1);
            }
          }
        }
      }
    }
    Write(frames);
    return 0;
  }
  const std::vector<uint8_t> raw = mode == "compare" ? ReadFile(argv[6]) : ReadAll(std::cin);
  const int frames = Frames(l, raw, "the input");
  if (mode == "y4m") {
    std::string out =
        "YUV4MPEG2 W" + std::to_string(w) + " H" + std::to_string(h) + " F25:1 Ip A1:1 C" + Y4mColourSpace(l) + "\n";
    std::vector<uint8_t> bytes(out.begin(), out.end());
    for (int f = 0; f < frames; ++f) {
      const uint8_t* frame = raw.data() + l.frame_bytes * static_cast<std::size_t>(f);
      const char* header = "FRAME\n";
      bytes.insert(bytes.end(), header, header + 6);
      for (int c = 0; c < 3; ++c) {
        for (int y = 0; y < CompHeight(l, c); ++y) {
          for (int x = 0; x < CompWidth(l, c); ++x) {
            const uint16_t s = Get(l, frame, c, x, y);
            bytes.push_back(static_cast<uint8_t>(s));
            if (Bytes(l) == 2) bytes.push_back(static_cast<uint8_t>(s >> 8));
          }
        }
      }
    }
    Write(bytes);
    return 0;
  }
  if (mode == "rgba") {
    std::vector<uint8_t> bytes;
    for (int f = 0; f < frames; ++f) {
      const uint8_t* frame = raw.data() + l.frame_bytes * static_cast<std::size_t>(f);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          for (int c = 0; c < 4; ++c)
            bytes.push_back(frame[l.info.offset[0] + y * l.info.stride[0] + 4 * x + kind.rgba_bytes[c]]);
        }
      }
    }
    Write(bytes);
    return 0;
  }
  if (mode == "compare" && argc >= 9) {
    const std::vector<uint8_t> out = ReadFile(argv[7]);
    const std::vector<uint8_t> want_file = ReadFile(argv[8]);
    const int only = argc >= 10 ? std::atoi(argv[9]) : -1;
    if (Frames(l, out, "the output") != frames) {
      std::printf("the output has %d frames, the input %d\n", Frames(l, out, "the output"), frames);
      return 1;
    }
    std::vector<uint8_t> want = raw;
    if (kind.kind == LayoutKind::kRgba) {
      if (want_file.size() != static_cast<std::size_t>(frames) * w * h * 4) {
        std::printf("the reference has %zu bytes, not %d frames of RGBA\n", want_file.size(), frames);
        return 1;
      }
      for (int f = 0; f < frames; ++f) {
        uint8_t* frame = want.data() + l.frame_bytes * static_cast<std::size_t>(f);
        const uint8_t* ref = want_file.data() + static_cast<std::size_t>(f) * w * h * 4;
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 4; ++c) {
              frame[l.info.offset[0] + y * l.info.stride[0] + 4 * x + kind.rgba_bytes[c]] = ref[(y * w + x) * 4 + c];
            }
          }
        }
      }
    } else {
      const std::vector<std::vector<uint8_t>> y4m = Y4mFrames(want_file);
      if (static_cast<int>(y4m.size()) != frames) {
        std::printf("the command's output has %zu frames, the input %d\n", y4m.size(), frames);
        return 1;
      }
      for (int f = 0; f < frames; ++f) {
        uint8_t* frame = want.data() + l.frame_bytes * static_cast<std::size_t>(f);
        std::size_t at = static_cast<std::size_t>(w) * h * Bytes(l);  // past luma, which must pass as it was
        for (int c = 1; c < 3; ++c) {
          for (int y = 0; y < CompHeight(l, c); ++y) {
            for (int x = 0; x < CompWidth(l, c); ++x) {
              uint16_t s = y4m[f][at];
              if (Bytes(l) == 2) s = static_cast<uint16_t>(s | y4m[f][at + 1] << 8);
              at += Bytes(l);
              if (Bytes(l) == 2) {
                // The whole word: bits below a shifted sample are written 0.
                uint8_t* p = frame + SampleAt(l, c, x, y);
                const uint16_t word = static_cast<uint16_t>(s << Shift(l, c));
                p[0] = static_cast<uint8_t>(word);
                p[1] = static_cast<uint8_t>(word >> 8);
              } else {
                Set(l, frame, c, x, y, s);
              }
            }
          }
        }
      }
    }
    for (int f = 0; f < frames; ++f) {
      if (only >= 0 && f != only) continue;
      const std::size_t start = l.frame_bytes * static_cast<std::size_t>(f);
      for (std::size_t k = start; k < start + l.frame_bytes; ++k) {
        if (out[k] != want[k]) {
          std::printf("frame %d differs first at byte %zu: %u, not %u\n", f, k - start, out[k], want[k]);
          return 1;
        }
      }
    }
    if (raw == out) {
      std::printf("the output equals the input: nothing was corrected\n");
      return 1;
    }
    std::printf("%s %dx%d pad %s: %s equal\n", argv[2], w, h, argv[5],
                only >= 0 ? ("frame " + std::to_string(only)).c_str() : (std::to_string(frames) + " frames").c_str());
    return 0;
  }
  std::fprintf(stderr, "frames_tool: unknown mode or missing arguments\n");
  return 2;
}
