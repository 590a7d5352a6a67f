// The direct step on four pixels at a time in single precision, what it leaves
// eight at a time in double precision (four SSE2 registers of two): the
// baseline of both x86 builds.

#include "core/x86/rotate_pixels.h"

#include <cstdint>

#include "core/direct_turn.h"
#include "core/pixel_yc.h"
#include "core/x86/turn_sse2.h"

void RotatePixelsSse2(PIXEL_YC* pixels, int32_t n, const DirectTurn& turn) {
  turn_sse2::TurnSse2::TurnPixels(pixels, n, turn);
}
