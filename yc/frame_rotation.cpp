#include "frame_rotation.h"

#include <cstddef>

#include "table_row.h"

void RotateFrameRows(const YcFrameView& view, int16_t tag, const DirectStep& step, RotateRunOfHitsFn run_of_hits,
                     RotationCache* memo) {
  if (view.h <= 0 || view.w <= 0) return;
  // A setting carrying the empty mark would read never-filled slots as hits.
  if (tag == kEmptyTag) memo = nullptr;
  for (int32_t i = 0; i < view.h; ++i) {
    // Pointer-width index: row * stride must not overflow 32 bits.
    PIXEL_YC* row = view.pixels + static_cast<std::ptrdiff_t>(i) * view.stride;
    if (memo != nullptr) {
      RotateRowThroughMemo(row, view.w, *memo, tag, step, run_of_hits);
    } else {
      step(row, view.w);
    }
  }
}
