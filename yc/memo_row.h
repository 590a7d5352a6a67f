#pragma once

#include <cstdint>

#include "core/direct_step.h"
#include "yc/memo_policy.h"
#include "core/pixel_yc.h"
#include "yc/rotation_cache.h"
#include "yc/memo_hits.h"

// One row through the memo: hits copy the stored pair (runs of them by
// `run_of_hits`), misses take the direct step and fill their slot, pairs out of
// the memo's range take the direct step alone (runs of them in place). What it
// met is added to `counts`. `run_of_hits` is the form for kSharing.
template <SlotSharing kSharing>
void RotateRowThroughMemo(PIXEL_YC* row, int32_t w, RotationCache& memo, int16_t tag, const DirectStep& step,
                          MemoHitsFn run_of_hits, MemoCounts& counts);
