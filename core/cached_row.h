#pragma once

#include <cstdint>

#include "pixel_yc.h"
#include "rotation_cache.h"

using RotatePixelsFn = void (*)(PIXEL_YC* pixels, int32_t n, float angle);

// One row through the memo table: hits copy the stored pair, misses take the
// direct step and fill their slot, pairs out of the table's range take the
// direct step alone.
void RotateRowCached(PIXEL_YC* row, int32_t w, RotationCache& cache, int16_t tag, float angle,
                     RotatePixelsFn direct);
