// Which form of each family a level runs: the plain one at kReference, so
// that a forced reference level runs no SIMD code anywhere, and above it the
// widest form the family has at or below the level, so that a level bringing
// no kernel of its own to a family runs the one below it, never the plain one.
#include <gtest/gtest.h>

#include "direct_step.h"
#include "kernel_levels.h"
#include "rgba_yc.h"
#if defined(QUENLOR_KERNELS_YC)
#include "memo_hits.h"
#endif

namespace {

struct Family {
  const char* name;
  bool (*runs_plain_form)(CpuLevel level);
  bool (*has_fast_form)(CpuLevel level);
};

bool Everywhere(CpuLevel) { return true; }
// The run of memo hits and the one-pass RGBA rows have fast forms on x86 only.
bool OnX86(CpuLevel level) { return AtLeast(level, CpuLevel::kSse2); }

const Family kFamilies[] = {
    {"direct step", [](CpuLevel l) { return DirectStepFor(l) == &RotatePixelsReference; }, Everywhere},
#if defined(QUENLOR_KERNELS_YC)
    {"memo hits", [](CpuLevel l) { return MemoHitsFor(l).owned == &MemoHitsPlain<SlotSharing::kOwned>; }, OnX86},
#endif
    {"RGBA to YC rows", [](CpuLevel l) { return RgbaRowToYcFor(l) == &RgbaRowToYcPlain; }, OnX86},
    {"RGBA from YC rows", [](CpuLevel l) { return YcRowToRgbaFor(l) == &YcRowToRgbaPlain; }, Everywhere},
    {"RGBA one pass", [](CpuLevel l) { return CorrectRgbaFor(l) == &CorrectRgbaPlain; }, OnX86},
};

TEST_P(KernelTest, EveryFamilyRunsTheFormOfThisLevel) {
  for (const Family& family : kFamilies) {
    const bool plain = family.runs_plain_form(level());
    if (level() == CpuLevel::kReference || !family.has_fast_form(level())) {
      EXPECT_TRUE(plain) << family.name;
    } else {
      EXPECT_FALSE(plain) << family.name;
    }
  }
}

}  // namespace
