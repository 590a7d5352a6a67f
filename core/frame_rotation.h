#pragma once

#include "correction_setting.h"
#include "direct_step.h"
#include "rotation_cache.h"
#include "yc_frame.h"

// Rotates every pixel of the w x h rectangle in place under the setting:
// through the memo table when one is given, otherwise by the direct step
// alone. Both give every pixel what RotateChroma gives it.
void RotateFrameChroma(const YcFrameView& view, const CorrectionSetting& setting, RotationCache* table,
                       RotatePixelsFn direct);
