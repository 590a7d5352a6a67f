#pragma once

#include <cstdint>

#include "direct_step.h"
#include "rotation_cache.h"
#include "table_hits.h"
#include "yc_frame.h"

// Rotates every pixel of the w x h rectangle in place under the setting of
// `tag` and `step`: through the memo when one is given, otherwise by the
// direct step alone. Both give every pixel what RotateChroma gives it.
// ChromaRotator's RotateFrameChroma is the face of this; hosts use that.
void RotateFrameRows(const YcFrameView& view, int16_t tag, const DirectStep& step, RotateRunOfHitsFn run_of_hits,
                     RotationCache* memo);
