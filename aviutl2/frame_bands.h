#pragma once

#include <cstdint>

#include "rgba/rgba_correction.h"
#include "aviutl2/worker_pool.h"

// Corrects the frame in place, in bands of rows on the pool's threads when
// it is big enough to pay for waking them, otherwise on the calling thread;
// the bytes are the same either way. False, with nothing written, when a side
// is outside what the correction takes.
bool CorrectInBands(const RgbaCorrection& correction, WorkerPool& pool, uint8_t* frame, int64_t width, int64_t height);
