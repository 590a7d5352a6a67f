#pragma once

#include <cstdint>

#include "pixel_yc.h"
#include "rotation_cache.h"

// RotateRunOfHitsPlain (table_hits.h) with a group's eight slots read by two
// gathers and its tags compared at once: returns what the plain form returns
// and writes the same pixels. Only on a CPU with AVX2.
int32_t RotateRunOfHitsAvx2(PIXEL_YC* pixels, int32_t count, const CacheEntry* slots, int16_t tag);
