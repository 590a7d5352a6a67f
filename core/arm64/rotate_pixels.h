#pragma once

#include <cstdint>

#include "core/direct_turn.h"
#include "core/pixel_yc.h"

// Gives exactly what TurnChroma gives every pixel; see core/simd/turn_kernel.inc.
void RotatePixelsNeon(PIXEL_YC* pixels, int32_t n, const DirectTurn& turn);
