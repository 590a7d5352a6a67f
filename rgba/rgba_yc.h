#pragma once

#include <cstdint>
#include <span>

#include "cpu_level.h"
#include "direct_turn.h"
#include "pixel_yc.h"

// The bridge between the hosts' 8-bit RGB and the core's PIXEL_YC:
// y in 0..4096 and cb, cr in -2048..2048 for 0..255, every step rounded as
// written here, so that every colour comes back as it went in.

struct Rgb {
  uint8_t r, g, b;
};

// The definition, in double, in this order, halves rounded away from zero:
//   k = 4096 / 255; yr = 0.299 R + 0.587 G + 0.114 B
//   y = round(yr k); cb = round(((B - yr) / 1.772) k); cr = round(((R - yr) / 1.402) k)
PIXEL_YC YcOfRgb(Rgb c);
//   s = 255 / 4096; Y = y s, Cb = cb s, Cr = cr s
//   R = Y + 1.402 Cr; G = (Y - 0.344136 Cb) - 0.714136 Cr; B = Y + 1.772 Cb
//   each rounded, then clamped to 0..255
Rgb RgbOfYc(PIXEL_YC p);

// Whole rows of RGBA8888 bytes (R, G, B, A in memory order), the fast forms.
// Each gives exactly what the two functions above give, pixel by pixel; to_rgba
// copies alpha from alpha_from, the frame the row came from. Where a level has
// it, correct runs the whole path (to_yc, the direct step under the turn,
// to_rgba) in one pass, with the same bytes; in and out may be the same.
struct RgbaRowForm {
  const char* name;
  void (*to_yc)(const uint8_t* rgba, PIXEL_YC* yc, int32_t n);
  void (*to_rgba)(const PIXEL_YC* yc, const uint8_t* alpha_from, uint8_t* rgba, int32_t n);
  void (*correct)(const uint8_t* in, uint8_t* out, int32_t n, const DirectTurn& turn);
};

// The form of each level this CPU runs, the portable one first. For the
// tests, which hold every one to the definition.
std::span<const RgbaRowForm> RgbaRowForms();

// The form of a CPU level: the portable loops at kReference, above it the
// widest SIMD rows at or below the level, named after the level they were
// written for.
const RgbaRowForm& RgbaRowFormFor(CpuLevel level);
