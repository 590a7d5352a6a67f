#pragma once

#include "host_filter2.h"

// The one setting item, where the host writes each call's value.
FILTER_ITEM_TRACK& CorrectionTrack();
