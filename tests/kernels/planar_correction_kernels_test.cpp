// Each level's PlanarCorrection against the per-pair definition, at one
// depth of each kind of table: 8 bits (the dense table of narrow entries),
// 10 (dense, wide) and 16 (the host pairs' memo).
#include <gtest/gtest.h>

#include "kernel_levels.h"
#include "planar_planes.h"

namespace {

TEST_P(KernelTest, PlanarCorrectionEveryWayColdAndWarmOnThreads) {
  for (int bits : {8, 10, 16}) {
    SCOPED_TRACE(testing::Message() << bits << " bits");
    ExpectEveryWayGivesThePerPairOutput(bits, level());
  }
}

}  // namespace
