#pragma once

#include <cstdint>

// The host's pixel: luma and two chroma components, signed 16-bit each.
struct PIXEL_YC {
  int16_t y;
  int16_t cb;
  int16_t cr;
};
static_assert(sizeof(PIXEL_YC) == 6, "the host packs pixels at 6 bytes");
