#pragma once
// The NEON row kernel of rgba_yc.h (the ARM64 baseline, chosen by the level).

#include <cstdint>

#include "core/pixel_yc.h"

void YcRowToRgbaNeon(const PIXEL_YC* yc, const uint8_t* alpha_from, uint8_t* rgba, int32_t n);
