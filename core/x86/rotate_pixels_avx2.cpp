// The direct step, four pixels at a time; compiled with -mavx2 and only
// called where the CPU has AVX2.

#include "x86/rotate_pixels.h"

#include <immintrin.h>

#include <cstdint>

#include "chroma_rotation.h"

// Everything below is private to this file and this instruction set.
namespace {
#include "x86/simd_avx2.h"
#include "x86/simd_unrolled.h"
#include "x86/rotation_kernel.h"
}  // namespace

void RotatePixelsAvx2(PIXEL_YC* pixels, int32_t n, float angle) {
  RotationKernel<Unrolled<Avx2, 4>>::RotatePixels(pixels, n, angle);
}
