#include "core/chroma_rotation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/correction_setting.h"
#include "tests/common/known_rotations.h"

namespace {

class RotateChromaTest : public testing::TestWithParam<KnownRotation> {};

TEST_P(RotateChromaTest, GivesTheKnownPair) {
  const KnownRotation& c = GetParam();
  const ChromaPair out = RotateChroma(c.in.cb, c.in.cr, CorrectionSettingOfTag(c.tag).angle);
  EXPECT_EQ(out.cb, c.out.cb) << c.shows;
  EXPECT_EQ(out.cr, c.out.cr) << c.shows;
}

INSTANTIATE_TEST_SUITE_P(Known, RotateChromaTest, testing::ValuesIn(kKnownRotations));

// Pairs whose output the last bit of atan2, sin or cos decides (a whole-number
// length at angle 0): the correctly rounded functions' answer, which the MPFR
// chain confirms, on every build. glibc gives (228, 1435) for the first.
constexpr KnownRotation kLastBitRotations[] = {
    {0, {228, 1435}, {227, 1435}, "length 1449; v falls just below 1435"},
    {0, {1435, 228}, {1435, 227}, "the same with cb and cr swapped"},
    {0, {-228, 1435}, {-228, 1434}, "the same on the negative side, turned by +360"},
    {0, {3, 4}, {2, 4}, "length 5"},
    {0, {6, 8}, {5, 8}, "length 10"},
    {0, {4, 3}, {4, 3}, "length 5, both components stay"},
    {0, {5, 12}, {5, 12}, "length 13, both components stay"},
};

INSTANTIATE_TEST_SUITE_P(LastBit, RotateChromaTest, testing::ValuesIn(kLastBitRotations));

}  // namespace
