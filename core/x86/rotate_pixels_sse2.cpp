// The direct step, two pixels at a time: the SSE2 baseline of both builds.

#include "x86/rotate_pixels.h"

#include <emmintrin.h>

#include <cstdint>

#include "chroma_rotation.h"

// Everything below is private to this file and this instruction set.
namespace {
#include "x86/simd_sse2.h"
#include "x86/simd_unrolled.h"
#include "x86/rotation_kernel.h"
}  // namespace

void RotatePixelsSse2(PIXEL_YC* pixels, int32_t n, float angle) {
  RotationKernel<Unrolled<Sse2, 4>>::RotatePixels(pixels, n, angle);
}
