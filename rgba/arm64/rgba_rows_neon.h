#pragma once
// The NEON row forms of rgba_yc.h (the ARM64 baseline, chosen by the level).

#include <cstdint>

#include "pixel_yc.h"

void RgbaRowToYcNeon(const uint8_t* rgba, PIXEL_YC* yc, int32_t n);
void YcRowToRgbaNeon(const PIXEL_YC* yc, const uint8_t* alpha_from, uint8_t* rgba, int32_t n);
