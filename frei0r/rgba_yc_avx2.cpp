// The same row loops as rgba_yc.cpp, compiled for AVX2 (chosen there at run time).
#include "rgba_yc.h"
#include "rgba_yc_rows.h"

void RgbaRowToYcAvx2(const uint8_t* rgba, PIXEL_YC* yc, int32_t n) { rgba_rows::ToYc(rgba, yc, n); }

void YcRowToRgbaAvx2(const PIXEL_YC* yc, const uint8_t* alpha_from, uint8_t* rgba, int32_t n) {
  rgba_rows::ToRgba(yc, alpha_from, rgba, n);
}
