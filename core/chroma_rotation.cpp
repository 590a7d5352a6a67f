/*
 * Computes the reference chroma turn with correctly rounded atan2, sine and cosine.
 */
#include "core/chroma_rotation.h"

#include <cfloat>

#include "core/correctly_rounded_trig.h"
#include "core/rotation_steps.h"

#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error "double arithmetic must be plain IEEE double: build with SSE2 (-msse2 -mfpmath=sse)"
#endif

ChromaPair RotateChroma(int16_t cb, int16_t cr, float angle) {
  // Passing the C library's functions instead could change last bits, and so pixels.
  return RotateChromaWith(cb, cr, angle, correctly_rounded::Atan2, correctly_rounded::Sin, correctly_rounded::Cos);
}
