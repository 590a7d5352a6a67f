#pragma once

#include <cstdint>

// The setting's tag of the track item's value in degrees: the value times 10
// in double, halves rounded away from zero, clamped to -2000..2000; NaN, which
// has no nearest end, is 0. The host keeps values on the 0.1 grid, so its
// nearest double times 10 lands within a hair of the whole tag.
int16_t TagOfTrackValue(double degrees);
