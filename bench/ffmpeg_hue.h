#pragma once

#include "bench/bench_data.h"

struct AVFilterGraph;
struct AVFilterContext;
struct AVFrame;

// FFmpeg's hue filter on one thread: buffer -> hue=h=DEG -> buffersink.
class FfmpegHue {
 public:
  FfmpegHue(const Yuv444p10Frame& frame, double degrees);
  ~FfmpegHue();
  FfmpegHue(const FfmpegHue&) = delete;
  FfmpegHue& operator=(const FfmpegHue&) = delete;

  // Pushes the frame through and takes the filtered one out.
  void FilterOneFrame();

 private:
  AVFilterGraph* graph_ = nullptr;
  AVFilterContext* source_ = nullptr;
  AVFilterContext* sink_ = nullptr;
  AVFrame* input_ = nullptr;
  AVFrame* output_ = nullptr;
};
