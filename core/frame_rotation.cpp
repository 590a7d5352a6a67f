#include "frame_rotation.h"

#include <cstddef>

#include "table_row.h"

void RotateFrameRows(const YcFrameView& view, const CorrectionSetting& setting, const DirectTurn& turn,
                     RotationCache* table, const RotationKernels& kernels) {
  if (view.h <= 0 || view.w <= 0) return;
  // A setting carrying the empty mark would read never-filled slots as hits.
  if (setting.tag == kEmptyTag) table = nullptr;
  for (int32_t i = 0; i < view.h; ++i) {
    // Pointer-width index: row * stride must not overflow 32 bits.
    PIXEL_YC* row = view.pixels + static_cast<std::ptrdiff_t>(i) * view.stride;
    if (table != nullptr) {
      RotateRowThroughTable(row, view.w, *table, setting.tag, turn, kernels);
    } else {
      kernels.direct_step(row, view.w, turn);
    }
  }
}
