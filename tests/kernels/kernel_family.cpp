#include "tests/kernels/kernel_family.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

#include "rgba/rgba_yc.h"

namespace {

std::vector<const KernelFamily*>& Registered() {
  static std::vector<const KernelFamily*> families;
  return families;
}

// Nanoseconds a pixel: the best of a few runs of `run`, `prepare` (not timed)
// before each.
double NsPerPixel(const std::function<void()>& prepare, const std::function<void()>& run) {
  double best = 1e300;
  for (int rep = 0; rep < 5; ++rep) {
    prepare();
    const auto start = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count() / KernelBenchFrame::kPixels);
  }
  return best;
}

}  // namespace

std::vector<const KernelFamily*> KernelFamilies() {
  std::vector<const KernelFamily*> families = Registered();
  std::sort(families.begin(), families.end(),
            [](const KernelFamily* a, const KernelFamily* b) { return a->name < b->name; });
  return families;
}

bool RegisterKernelFamily(const KernelFamily& family) {
  Registered().push_back(&family);
  return true;
}

std::vector<CpuLevel> FormLevels(const KernelFamily& family) {
  std::vector<CpuLevel> levels;
  FormId last;
  for (CpuLevel level : CpuLevels()) {
    FormId id = family.form_at(level);
    if (levels.empty() || id != last) levels.push_back(level);
    last = std::move(id);
  }
  return levels;
}

std::string LevelName(const testing::TestParamInfo<CpuLevel>& info) { return CpuLevelName(info.param); }

const KernelBenchFrame& BenchFrame() {
  static const KernelBenchFrame frame = [] {
    KernelBenchFrame f;
    std::mt19937 random(1);
    std::vector<uint32_t> palette(4096);
    for (uint32_t& colour : palette) colour = random();
    f.rgba.resize(4 * static_cast<size_t>(KernelBenchFrame::kPixels));
    uint32_t colour = 0;
    for (int32_t k = 0; k < KernelBenchFrame::kPixels; ++k) {
      if (random() % 4 == 0) colour = random() % 8 == 0 ? random() : palette[random() % palette.size()];
      f.rgba[4 * k] = static_cast<uint8_t>(colour);
      f.rgba[4 * k + 1] = static_cast<uint8_t>(colour >> 8);
      f.rgba[4 * k + 2] = static_cast<uint8_t>(colour >> 16);
      f.rgba[4 * k + 3] = 255;
    }
    f.yc.resize(KernelBenchFrame::kPixels);
    RgbaRowToYcPlain(f.rgba.data(), f.yc.data(), KernelBenchFrame::kPixels);
    return f;
  }();
  return frame;
}

int RunKernelBench() {
  std::printf("%d x %d frame of runs of colours, tag %d; ns a pixel, and the plain form's time over the form's\n",
              KernelBenchFrame::kWidth, KernelBenchFrame::kHeight, KernelBenchFrame::kTag);
  std::printf("%-30s %-10s %10s %10s\n", "form", "level", "ns/pixel", "speed-up");
  for (const KernelFamily* family : KernelFamilies()) {
    for (const KernelBench& bench : family->benches()) {
      double plain = 0;
      for (CpuLevel level : FormLevels(*family)) {
        const double ns = NsPerPixel(bench.prepare, bench.run_at(level));
        if (level == CpuLevel::kReference) plain = ns;
        std::printf("%-30s %-10s %10.3f %10.2f\n", bench.name.c_str(), CpuLevelName(level), ns, plain / ns);
        std::fflush(stdout);
      }
    }
  }
  return 0;
}

namespace {

// Which form each level runs: the plain one at kReference, so that a forced
// reference level runs no SIMD code anywhere, and above it the widest kernel
// the family has at or below the level (the last of its forms written for a
// level this one stands on), so that a level bringing no kernel of its own
// to a family runs the one below it, never the plain one.
TEST(KernelFamilies, EachLevelRunsTheWidestFormAtOrBelowIt) {
  for (const KernelFamily* family : KernelFamilies()) {
    if (family->forms.empty()) continue;  // a whole correction: its families are checked
    ASSERT_EQ(family->forms.front().written_for, CpuLevel::kReference) << family->name << ": the plain form first";
    for (CpuLevel level : CpuLevels()) {
      const KernelForm* widest = &family->forms.front();
      for (const KernelForm& form : family->forms) {
        if (AtLeast(level, form.written_for)) widest = &form;
      }
      EXPECT_TRUE(family->form_at(level) == widest->id)
          << family->name << " at " << CpuLevelName(level) << " does not run the form written for "
          << CpuLevelName(widest->written_for);
    }
  }
}

}  // namespace
