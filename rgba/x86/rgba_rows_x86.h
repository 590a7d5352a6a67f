#pragma once
// The x86 row forms of rgba_yc.h, each in the file of its instruction set;
// only called where the CPU level allows it.

#include <cstdint>

#include "core/direct_turn.h"
#include "core/pixel_yc.h"

void RgbaRowToYcSse2(const uint8_t* rgba, PIXEL_YC* yc, int32_t n);
void YcRowToRgbaSse2(const PIXEL_YC* yc, const uint8_t* alpha_from, uint8_t* rgba, int32_t n);
void CorrectRgbaSse2(const uint8_t* in, uint8_t* out, int32_t n, const DirectTurn& turn);
void RgbaRowToYcAvx2(const uint8_t* rgba, PIXEL_YC* yc, int32_t n);
void YcRowToRgbaAvx2(const PIXEL_YC* yc, const uint8_t* alpha_from, uint8_t* rgba, int32_t n);
void CorrectRgbaAvx2(const uint8_t* in, uint8_t* out, int32_t n, const DirectTurn& turn);
