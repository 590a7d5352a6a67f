#pragma once

#include <cstddef>
#include <cstdint>

#include "core/pixel_yc.h"

// One frame in the host's buffer: row i, column j is pixels[i * stride + j].
struct YcFrameView {
  PIXEL_YC* pixels;
  int32_t w;
  int32_t h;
  int32_t stride;
};

// Rows first..end-1 of the frame as a frame of their own.
inline YcFrameView RowsOf(const YcFrameView& view, int32_t first, int32_t end) {
  // Pointer-width index: row * stride must not overflow 32 bits.
  return YcFrameView{view.pixels + static_cast<std::ptrdiff_t>(first) * view.stride, view.w, end - first, view.stride};
}
