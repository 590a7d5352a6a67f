// Which form of each family a level runs: the plain one at kReference, so
// that a forced reference level runs no SIMD code anywhere, and above it the
// widest form the family has at or below the level, so that a level bringing
// no kernel of its own to a family runs the one below it, never the plain one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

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
    {"memo hits", [](CpuLevel l) { return MemoHitsFor(l).owned == &MemoHitsPlain<SlotSharing::kOwned>; },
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
  // The RGBA rows are named after the level they were written for, this one
  // or one below it, and listed in the levels' order.
  const auto index =
      static_cast<size_t>(std::find(CpuLevels().begin(), CpuLevels().end(), level()) - CpuLevels().begin());
  const char* rows = RgbaRowFormFor(level()).name;
  bool named_at_or_below = level() == CpuLevel::kReference && std::strcmp(rows, "portable") == 0;
  for (size_t below = 1; below <= index && level() != CpuLevel::kReference; ++below) {
    named_at_or_below = named_at_or_below || std::strcmp(rows, CpuLevelName(CpuLevels()[below])) == 0;
  }
  EXPECT_TRUE(named_at_or_below) << rows;
  ASSERT_LT(index, RgbaRowForms().size());
  EXPECT_STREQ(RgbaRowForms()[index].name, rows);
}

}  // namespace
