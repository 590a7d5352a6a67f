#pragma once

#include <cstdint>

#include "pixel_yc.h"

// Each gives exactly RotateChroma for every pixel; see rotation_kernel.inc.
void RotatePixelsSse2(PIXEL_YC* pixels, int32_t n, float angle);
void RotatePixelsAvx2(PIXEL_YC* pixels, int32_t n, float angle);
