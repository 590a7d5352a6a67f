// Which form of each family a level runs: the plain one at kReference, so
// that a forced reference level runs no SIMD code anywhere, and a fast one
// above it wherever the family has one.
#include <gtest/gtest.h>

#include <algorithm>

#include "direct_step.h"
#include "kernel_levels.h"
#include "rgba_yc.h"
#if defined(QUENLOR_KERNELS_YC)
#include "table_hits.h"
#endif

namespace {

struct Family {
  const char* name;
  bool (*runs_plain_form)(CpuLevel level);
  bool (*has_fast_form)(CpuLevel level);
};

bool Everywhere(CpuLevel) { return true; }
// The run of table hits and the one-pass RGBA rows have fast forms on x86 only.
bool OnX86(CpuLevel level) { return level != CpuLevel::kNeon; }

const Family kFamilies[] = {
    {"direct step", [](CpuLevel l) { return DirectStepFor(l) == &RotatePixelsReference; }, Everywhere},
#if defined(QUENLOR_KERNELS_YC)
    {"table hits", [](CpuLevel l) { return TableHitsFor(l).owned == &RotateRunOfHitsPlain<SlotSharing::kOwned>; },
     OnX86},
#endif
    {"RGBA to YC rows",
     [](CpuLevel l) { return RgbaRowFormFor(l).to_yc == RgbaRowFormFor(CpuLevel::kReference).to_yc; }, Everywhere},
    {"RGBA from YC rows",
     [](CpuLevel l) { return RgbaRowFormFor(l).to_rgba == RgbaRowFormFor(CpuLevel::kReference).to_rgba; }, Everywhere},
    {"RGBA one pass", [](CpuLevel l) { return RgbaRowFormFor(l).correct == nullptr; }, OnX86},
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
  // The RGBA rows are named after their level, and listed in the levels' order.
  const char* rows = level() == CpuLevel::kReference ? "portable" : CpuLevelName(level());
  EXPECT_STREQ(RgbaRowFormFor(level()).name, rows);
  const auto index =
      static_cast<size_t>(std::find(CpuLevels().begin(), CpuLevels().end(), level()) - CpuLevels().begin());
  ASSERT_LT(index, RgbaRowForms().size());
  EXPECT_STREQ(RgbaRowForms()[index].name, rows);
}

}  // namespace
