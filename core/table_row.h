#pragma once

#include <cstdint>

#include "pixel_yc.h"
#include "rotation_cache.h"
#include "rotation_kernels.h"

// One row through the memo table: hits copy the stored pair, misses take the
// direct step and fill their slot, pairs out of the table's range take the
// direct step alone.
void RotateRowThroughTable(PIXEL_YC* row, int32_t w, RotationCache& cache, int16_t tag, const DirectTurn& turn,
                           const RotationKernels& kernels);
