#pragma once

#include <cstdint>
#include <ostream>

#include "core/chroma_rotation.h"

// Pairs whose rotation is known independently of the code: each follows by
// hand from the filter's definition (whole-number length, direction in degrees
// with pi = 3.141592, one correction by 360, components truncated). The core,
// the command and the DLL's test host all check them.
struct KnownRotation {
  int16_t tag;  // the setting, in tenths of a degree
  ChromaPair in, out;
  const char* shows;
};

inline constexpr KnownRotation kKnownRotations[] = {
    {0, {0, 0}, {0, 0}, "zero length: nothing computed"},
    {125, {0, 0}, {0, 0}, "zero length at any angle"},
    {-2000, {0, 0}, {0, 0}, "zero length at any angle"},
    {0, {0, 100}, {0, 100}, "direction 0, exact"},
    {0, {100, 0}, {100, 0}, "exact on the positive cb axis"},
    {0, {0, -100}, {0, -100}, "the negative cr axis is +pi and takes no correction"},
    {0, {-100, 0}, {-99, 0}, "a negative direction takes +360, which is no whole turn with 3.141592"},
    {0, {-2048, 0}, {-2047, 0}, "the same at the table's edge"},
    {0, {1, 1}, {0, 0}, "length sqrt 2 cut to 1; each component truncates to 0"},
    {0, {-1, -1}, {0, 0}, "the same on the negative side"},
    {0, {100, 100}, {99, 99}, "length 141"},
    {0, {2047, 2047}, {2046, 2046}, "length 2894"},
    {900, {0, 100}, {-99, 0}, "a quarter turn loses a unit"},
    {900, {100, 0}, {0, 99}, "the same"},
    {-900, {100, 0}, {0, -99}, "the same"},
    {900, {0, 1}, {0, 0}, "a unit pair turned a quarter vanishes"},
    {1800, {0, 100}, {0, -99}, "d = -180 + 360 = 180"},
    {-1800, {0, 100}, {0, -99}, "d = 180 directly"},
    {1800, {0, -100}, {0, 99}, "a half turn back from the negative cr axis"},
    {900, {0, 3000}, {-2999, 0}, "components beyond the table follow the same rule"},
    {0, {-3000, 0}, {-2999, 0}, "the same"},
    {125, {0, 100}, {-21, 97}, "a positive angle turns toward negative cb"},
    {1, {0, 100}, {0, 99}, "the smallest step already changes the pair"},
    {-2000, {0, -100}, {34, 93}, "d about 380.00004 takes the -360 correction"},
    {2000, {-1, -100}, {-33, 94}, "d about -379.43: one +360 leaves about -19.43, used as it is"},
    // A component beyond 16 bits takes the nearest limit instead of wrapping
    // around (which would give -24556 and flip its sign).
    {-300, {30000, 30000}, {32767, 10980}, "saturation instead of a wrapped sign"},
    {-300, {-30000, -30000}, {-32768, -10980}, "saturation on the negative side"},
};

// So that a failing case names its pair and setting.
inline void PrintTo(const KnownRotation& c, std::ostream* os) {
  *os << "(" << c.in.cb << ", " << c.in.cr << ") at tag " << c.tag << ": " << c.shows;
}
