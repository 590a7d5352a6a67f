/*
 * Runs one frame again and again through a single-threaded libavfilter graph. The constructor
 * builds the graph and copies the planes into a frame it keeps, so a later call only pushes that
 * input and pulls one result. Negative status codes from the library become exceptions.
 */
#include "bench/ffmpeg_hue.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <cstring>
#include <stdexcept>
#include <string>

namespace {
void Check(int status, const char* what) {
  if (status < 0) throw std::runtime_error(std::string("ffmpeg: ") + what + " failed");
}
}  // namespace

FfmpegHue::FfmpegHue(const Yuv444p10Frame& frame, double degrees) {
  graph_ = avfilter_graph_alloc();
  // Has to be set before filters are added to the graph.
  graph_->nb_threads = 1;
  // The buffer source has seen no frame when the graph is configured, so size and format are given
  // here and must match input_.
  const std::string source_args = "video_size=" + std::to_string(kBenchWidth) + "x" + std::to_string(kBenchHeight) +
                                  ":pix_fmt=" + std::to_string(AV_PIX_FMT_YUV444P10LE) +
                                  ":time_base=1/25:pixel_aspect=1/1";
  Check(avfilter_graph_create_filter(&source_, avfilter_get_by_name("buffer"), "in", source_args.c_str(), nullptr,
                                     graph_),
        "buffer");
  Check(avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph_),
        "buffersink");
  AVFilterContext* hue = nullptr;
  const std::string hue_args = "h=" + std::to_string(degrees);
  Check(avfilter_graph_create_filter(&hue, avfilter_get_by_name("hue"), "hue", hue_args.c_str(), nullptr, graph_),
        "hue");
  Check(avfilter_link(source_, 0, hue, 0), "link");
  Check(avfilter_link(hue, 0, sink_, 0), "link");
  // Formats are negotiated over the links, so this comes after linking and before the first push.
  Check(avfilter_graph_config(graph_, nullptr), "graph config");

  input_ = av_frame_alloc();
  // av_frame_get_buffer sizes the planes from these three fields, so they are filled in first.
  input_->format = AV_PIX_FMT_YUV444P10LE;
  input_->width = kBenchWidth;
  input_->height = kBenchHeight;
  Check(av_frame_get_buffer(input_, 0), "frame buffer");
  const std::vector<uint16_t>* planes[3] = {&frame.y, &frame.u, &frame.v};
  for (int p = 0; p < 3; ++p) {
    for (int row = 0; row < kBenchHeight; ++row) {
      // linesize is in bytes and may include padding beyond the 3840 bytes of a row, so rows are
      // copied one by one. In 4:4:4 all three planes have full size.
      std::memcpy(input_->data[p] + static_cast<std::ptrdiff_t>(row) * input_->linesize[p],
                  planes[p]->data() + static_cast<size_t>(row) * kBenchWidth, kBenchWidth * sizeof(uint16_t));
    }
  }
  output_ = av_frame_alloc();
}

FfmpegHue::~FfmpegHue() {
  av_frame_free(&input_);
  av_frame_free(&output_);
  avfilter_graph_free(&graph_);
}

void FfmpegHue::FilterOneFrame() {
  // The source keeps its reference, so hue writes a frame of its own, as in a pipeline.
  Check(av_buffersrc_add_frame_flags(source_, input_, AV_BUFFERSRC_FLAG_KEEP_REF), "push");
  Check(av_buffersink_get_frame(sink_, output_), "pull");
  // Releases the filtered picture and leaves output_ blank for the next pull.
  av_frame_unref(output_);
}
