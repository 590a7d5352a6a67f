#pragma once

#include <cstdint>

#include "core/cpu_level.h"
#include "core/direct_step.h"
#include "core/direct_turn.h"
#include "core/pixel_yc.h"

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

// Whole rows of RGBA8888 bytes (R, G, B, A in memory order), three families,
// each with its plain form and the form of a CPU level: the plain form at
// kReference, above it the widest kernel at or below the level (x86/: SSE2
// and AVX2; arm64/: NEON's backward row). Every form gives exactly what the
// two functions above give, pixel by pixel.

// RGBA to YC, alpha dropped.
using RgbaRowToYcFn = void (*)(const uint8_t* rgba, PIXEL_YC* yc, int32_t n);
void RgbaRowToYcPlain(const uint8_t* rgba, PIXEL_YC* yc, int32_t n);
RgbaRowToYcFn RgbaRowToYcFor(CpuLevel level);

// YC to RGBA, alpha copied from alpha_from, the frame the row came from.
using YcRowToRgbaFn = void (*)(const PIXEL_YC* yc, const uint8_t* alpha_from, uint8_t* rgba, int32_t n);
void YcRowToRgbaPlain(const PIXEL_YC* yc, const uint8_t* alpha_from, uint8_t* rgba, int32_t n);
YcRowToRgbaFn YcRowToRgbaFor(CpuLevel level);

// The whole path, to YC, the direct step under the turn and back, with the
// bytes of the rows and the step apart; in and out may be the same. A kernel
// does it in one pass, the YC values never leaving its registers; the plain
// form is the rows and the step apart, CorrectRgbaByRows with the plain ones.
// Where CorrectRgbaFor gives the plain form, the level has no one-pass kernel,
// and RgbaCorrection runs that level's rows and step apart instead.
using CorrectRgbaFn = void (*)(const uint8_t* in, uint8_t* out, int32_t n, const DirectTurn& turn);
void CorrectRgbaPlain(const uint8_t* in, uint8_t* out, int32_t n, const DirectTurn& turn);
CorrectRgbaFn CorrectRgbaFor(CpuLevel level);

// The whole path by rows: to_yc, step and to_rgba over a chunk of pixels at a
// time, their YC values on the caller's stack (in the first level of cache
// between the three steps, nothing shared between threads, nothing that can
// fail to be had).
void CorrectRgbaByRows(const uint8_t* in, uint8_t* out, int64_t n, RgbaRowToYcFn to_yc, RotatePixelsFn step,
                       const DirectTurn& turn, YcRowToRgbaFn to_rgba);
