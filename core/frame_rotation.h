#pragma once

#include "correction_setting.h"
#include "rotation_cache.h"
#include "rotation_kernels.h"
#include "yc_frame.h"

// Rotates every pixel of the w x h rectangle in place under the setting:
// through the memo table when one is given, otherwise by the direct step
// alone. Both give every pixel what RotateChroma gives it. ChromaRotator's
// RotateFrameChroma is the face of this; hosts use that.
// The turn is the setting's angle's (DirectTurnFor(setting.angle)).
void RotateFrameRows(const YcFrameView& view, const CorrectionSetting& setting, const DirectTurn& turn,
                     RotationCache* table, const RotationKernels& kernels);
