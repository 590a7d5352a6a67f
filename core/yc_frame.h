#pragma once

#include <cstdint>

#include "pixel_yc.h"

// One frame in the host's buffer: row i, column j is pixels[i * stride + j].
struct YcFrameView {
  PIXEL_YC* pixels;
  int32_t w;
  int32_t h;
  int32_t stride;
};
