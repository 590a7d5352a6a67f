// The direct step on four pixels at a time in single precision, what it leaves
// eight at a time in double precision (four NEON registers of two), as the
// SSE2 form does (arm64/turn_neon.h). NEON is the ARM64 baseline: no flag, no
// check of the CPU.

#include "core/arm64/rotate_pixels.h"

#include <cstdint>

#include "core/arm64/turn_neon.h"
#include "core/direct_turn.h"
#include "core/pixel_yc.h"

void RotatePixelsNeon(PIXEL_YC* pixels, int32_t n, const DirectTurn& turn) {
  turn_neon::TurnNeon::TurnPixels(pixels, n, turn);
}
