#pragma once
// The kernel suite's one table: a family of SIMD forms (or a layer's whole
// correction, which runs several) with its forms, its cases and its bench in
// its own file. Each form is tested once, at the first level that runs it:
// the levels where a family's form changes (FormLevels) are the parameters of
// its cases and the rows of its bench.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/cpu_level.h"
#include "core/pixel_yc.h"

// What a level runs of a family, as the addresses of its functions (a pair for
// the memo's hits, every family it runs for a whole correction).
using FormId = std::vector<const void*>;

// A kernel of the family, with the level it was written for.
struct KernelForm {
  CpuLevel written_for;
  FormId id;
};

// One timing of a level's form: run_at(level) makes the run, `prepare` (not
// timed) comes before each.
struct KernelBench {
  std::string name;
  std::function<std::function<void()>(CpuLevel)> run_at;
  std::function<void()> prepare = [] {};
};

struct KernelFamily {
  std::string name;
  // The family's XxxFor(level) (or, for a whole correction, its families').
  std::function<FormId(CpuLevel)> form_at;
  // The plain form and the kernels this build has, lowest first; empty for a
  // whole correction, which is held to the definition at every form of its
  // families.
  std::vector<KernelForm> forms;
  // Its bench entries, made only when the bench runs (over KernelBenchFrame()).
  std::function<std::vector<KernelBench>()> benches;
};

// Every family of this build, by name.
std::vector<const KernelFamily*> KernelFamilies();

// Adds a family at static initialization: `static const bool registered =
// RegisterKernelFamily(MyFamily());` in its file.
bool RegisterKernelFamily(const KernelFamily& family);

// The levels of CpuLevels() at which the family's form changes, the
// reference first: one a distinct form.
std::vector<CpuLevel> FormLevels(const KernelFamily& family);

// A family's cases, one a form: TEST_P(SomeFamilyTest, ...) with level().
class KernelTest : public testing::TestWithParam<CpuLevel> {
 protected:
  CpuLevel level() const { return GetParam(); }
};

std::string LevelName(const testing::TestParamInfo<CpuLevel>& info);

// Cases are named by their level's name.
inline void PrintTo(CpuLevel level, std::ostream* os) { *os << CpuLevelName(level); }

// The fixtures of a family: FIXTURE for its cases, Exhaustive##FIXTURE for
// those that go through every value of a domain (label "exhaustive"), each
// run once a form, at the family's FormLevels.
#define QUENLOR_KERNEL_FAMILY_TESTS(FIXTURE, FAMILY)                                                      \
  class FIXTURE : public KernelTest {};                                                                   \
  class Exhaustive##FIXTURE : public KernelTest {};                                                       \
  INSTANTIATE_TEST_SUITE_P(Forms, FIXTURE, testing::ValuesIn(FormLevels(FAMILY)), LevelName);             \
  INSTANTIATE_TEST_SUITE_P(Forms, Exhaustive##FIXTURE, testing::ValuesIn(FormLevels(FAMILY)), LevelName); \
  GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FIXTURE);                                                 \
  GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Exhaustive##FIXTURE)

// The bench's frame: runs of a few colours, each run a colour met before or a
// new one, as a picture brings; made on first use.
struct KernelBenchFrame {
  static constexpr int32_t kWidth = 1920, kHeight = 1080;
  static constexpr int32_t kPixels = kWidth * kHeight;
  static constexpr int16_t kTag = 125;
  std::vector<uint8_t> rgba;
  std::vector<PIXEL_YC> yc;  // the same colours
};
const KernelBenchFrame& BenchFrame();

// kernel_tests --bench: each family's time per pixel at each of its forms,
// beside the plain form's. Figures to read, never a test: nothing here can
// fail.
int RunKernelBench();
