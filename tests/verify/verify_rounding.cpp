// Checks the correctly rounded atan2, sin and cos against MPFR where the
// test command only samples: atan2 on all 2^32 int16 pairs, and the whole
// in-range grid at a list of tags (every argument of the chain, and the
// pixels against the chain computed with MPFR's functions). Prints the
// counts, the arguments the fast stage left to the slow one, and the glibc
// chain's pixel differences for comparison. Run by scripts/verify-rounding.sh.
//   verify_rounding [THREADS] [--atan2-rows N]   (N rows of y, all 65536 by default)

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/chroma_rotation.h"
#include "core/correction_setting.h"
#include "core/correctly_rounded_trig.h"
#include "tests/core/mpfr_oracle.h"
#include "core/rotation_steps.h"

namespace {

// Totals shared by the workers, who add to them once per row, so the inner loops stay free of
// atomic traffic.
struct Counts {
  std::atomic<int64_t> checked{0}, wrong{0}, slow{0};
};

// Held for each line a worker prints, so lines don't mix. It isn't recursive: release it before
// calling NoteHard, which takes it too.
std::mutex g_print;
std::atomic<bool> g_any_wrong{false};

// How far the fast stage's value lies from the middle between two doubles,
// in units of the last place (0.5: on a double). Arguments below 2^-28 are
// printed: the hardest for the rounding test, for the test command's table.
double MarginUlps(const double_double::DD& v) {
  const double hi = std::fabs(v.hi);
  // The gap is the one above hi. With hi = 1 and lo = 2^-53 the ulp is 2^-52 and the margin 0, a
  // tie; with lo = 0 it is 0.5. For hi = 0 half the smallest subnormal rounds to 0, so the margin
  // comes out as 0, and callers leave zero results out.
  const double ulp = std::nextafter(hi, 1e300) - hi;
  return (0.5 * ulp - std::fabs(v.lo)) / ulp;
}

void NoteHard(const double_double::DD& v, const char* what) {
  const double m = MarginUlps(v);
  if (m >= 0x1p-28) return;
  std::lock_guard<std::mutex> lock(g_print);
  std::printf("hard: %s, %.3g ulp from the middle (2^%.1f)\n", what, m, std::log2(m));
}

// Wrong results fail the run; arguments sent to the slow stage are only counted. Call it after the
// workers have joined, as the totals are read one by one and printed without the lock.
void Report(const char* what, const Counts& c) {
  if (c.wrong.load() != 0) g_any_wrong = true;
  std::printf("%-40s %14lld checked, %lld wrong, %lld sent to the slow stage\n", what,
              static_cast<long long>(c.checked.load()), static_cast<long long>(c.wrong.load()),
              static_cast<long long>(c.slow.load()));
}

// Hands items out one at a time through a shared counter, so slow rows don't hold up a fixed
// share. Each thread has its own oracle, but all call the same work object at once, so whatever it
// captures must be atomic or locked. The joins keep the caller's captured locals alive long
// enough.
template <class Work>
void Parallel(int threads, int items, Work work) {
  std::atomic<int> next{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      MpfrOracle oracle;
      for (int i = next++; i < items; i = next++) work(oracle, i);
    });
  }
  for (std::thread& t : pool) t.join();
}

// Row 0 is y = -32768 and row 65535 is y = 32767, so rows must not exceed 65536 if y is to stay an
// int16. A smaller number checks the lowest y values only.
void CheckAllAtan2Pairs(int threads, int rows) {
  Counts c;
  Parallel(threads, rows, [&](MpfrOracle& oracle, int row) {
    const double y = row - 32768;
    int64_t wrong = 0, slow = 0;
    for (int col = -32768; col < 32768; ++col) {
      const double x = col;
      double fast;
      // The stages are called separately to see which one decided; the slow one runs only where
      // the fast one declines.
      const bool decided = correctly_rounded::FastAtan2(y, x, &fast);
      const double ours = decided ? fast : correctly_rounded::SlowAtan2(y, x);
      const double want = oracle.Atan2(y, x);
      if (!decided) {
        ++slow;
        std::lock_guard<std::mutex> lock(g_print);
        std::printf("slow stage: atan2(%.0f, %.0f)\n", y, x);
      }
      // With y = 0 and a positive x the result is 0, whose margin of 0 would be noted as hard
      // every time.
      if (y != 0 && x != 0 && MarginUlps(correctly_rounded::FastAtan2Value(y, x)) < 0x1p-28) {
        char what[64];
        std::snprintf(what, sizeof what, "atan2(%.0f, %.0f)", y, x);
        NoteHard(correctly_rounded::FastAtan2Value(y, x), what);
      }
      if (ours != want) {
        ++wrong;
        std::lock_guard<std::mutex> lock(g_print);
        std::printf("WRONG: atan2(%.0f, %.0f) = %a, MPFR %a\n", y, x, ours, want);
      }
    }
    c.checked += 65536;
    c.wrong += wrong;
    c.slow += slow;
  });
  Report("atan2, int16 pairs", c);
}

// The rotation's steps with the three functions given; a_out gets sin's argument.
template <class Atan2, class Sin, class Cos>
ChromaPair Chain(int16_t cb, int16_t cr, float angle, Atan2 atan2, Sin sin, Cos cos, double* a_out) {
  // The argument a is handed out even where there is no length; the pair then comes back unchanged
  // instead of being truncated from u and v.
  const RotationSteps steps = RotationStepsWith(cb, cr, angle, atan2, sin, cos);
  *a_out = steps.a;
  if (!steps.has_length) return ChromaPair{cb, cr};
  return ChromaPair{TruncateToInt16(steps.u), TruncateToInt16(steps.v)};
}

void CheckGrid(int threads, int16_t tag) {
  const float angle = CorrectionSettingOfTag(tag).angle;
  Counts functions, pixels;
  std::atomic<int64_t> glibc_components{0};
  Parallel(threads, 4096, [&](MpfrOracle& oracle, int row) {
    const auto cb = static_cast<int16_t>(row - 2048);
    int64_t wrong = 0, slow = 0, checked = 0, wrong_pixels = 0, glibc = 0;
    for (int col = -2048; col < 2048; ++col) {
      const auto cr = static_cast<int16_t>(col);
      double a = 0;
      const ChromaPair ours = RotateChroma(cb, cr, angle);
      // Also sets a, the angle at which sin and cos are checked below.
      const ChromaPair mpfr = Chain(
          cb, cr, angle, [&](double y, double x) { return oracle.Atan2(y, x); },
          [&](double x) { return oracle.Sin(x); }, [&](double x) { return oracle.Cos(x); }, &a);
      // Counts components, so one pixel can add 2.
      wrong_pixels += (ours.cb != mpfr.cb) + (ours.cr != mpfr.cr);
      double unused = 0;
      const ChromaPair libm = Chain(
          cb, cr, angle, [](double y, double x) { return std::atan2(y, x); }, [](double x) { return std::sin(x); },
          [](double x) { return std::cos(x); }, &unused);
      // For comparison only: these differences never fail the run.
      glibc += (libm.cb != mpfr.cb) + (libm.cr != mpfr.cr);
      // The origin takes part in the pixel comparison but not in the function checks, so a tag
      // checks 3 * (4096 * 4096 - 1) = 50331645 function values.
      if (cb == 0 && cr == 0) continue;
      // Each function at the arguments of the MPFR chain.
      double r;
      const double b = cb, c = cr;
      // Only the decision matters here, r is not read; the next line checks the complete function.
      slow += !correctly_rounded::FastAtan2(b, c, &r);
      wrong += correctly_rounded::Atan2(b, c) != oracle.Atan2(b, c);
      for (int f = 0; f < 2; ++f) {
        const bool decided = f == 0 ? correctly_rounded::FastSin(a, &r) : correctly_rounded::FastCos(a, &r);
        if (!decided) {
          ++slow;
          std::lock_guard<std::mutex> lock(g_print);
          std::printf("slow stage: %s(%a) from (%d, %d) at tag %d\n", f == 0 ? "sin" : "cos", a, cb, cr, tag);
        }
        const double_double::DD value =
            f == 0 ? correctly_rounded::FastSinValue(a) : correctly_rounded::FastCosValue(a);
        // sin(0) is 0 and would be noted as hard for its zero margin.
        if (a != 0 && MarginUlps(value) < 0x1p-28) {
          char what[96];
          std::snprintf(what, sizeof what, "%s(%a) from (%d, %d) at tag %d", f == 0 ? "sin" : "cos", a, cb, cr, tag);
          NoteHard(value, what);
        }
        const double ours_f = f == 0 ? correctly_rounded::Sin(a) : correctly_rounded::Cos(a);
        const double want = f == 0 ? oracle.Sin(a) : oracle.Cos(a);
        if (ours_f != want) {
          ++wrong;
          std::lock_guard<std::mutex> lock(g_print);
          std::printf("WRONG: %s(%a) = %a, MPFR %a\n", f == 0 ? "sin" : "cos", a, ours_f, want);
        }
      }
      // One atan2, one sin and one cos for this pair.
      checked += 3;
    }
    functions.checked += checked;
    functions.wrong += wrong;
    functions.slow += slow;
    pixels.checked += 2 * 4096;
    pixels.wrong += wrong_pixels;
    glibc_components += glibc;
  });
  const std::string name = "grid at tag " + std::to_string(tag);
  Report((name + ", functions").c_str(), functions);
  std::printf("%-40s %14lld components, %lld differ from the MPFR chain (glibc's chain: %lld)\n",
              (name + ", pixels").c_str(), static_cast<long long>(pixels.checked.load()),
              static_cast<long long>(pixels.wrong.load()), static_cast<long long>(glibc_components.load()));
  // The pixel line is printed without Report, so the failure flag has to be set here.
  if (pixels.wrong.load() != 0) g_any_wrong = true;
  // Shows each tag's result as soon as it is ready, even when the output goes to a file.
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  int threads = static_cast<int>(std::thread::hardware_concurrency());
  int rows = 65536;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--atan2-rows") == 0 && i + 1 < argc) {
      rows = std::atoi(argv[++i]);
    } else {
      // Any other argument is taken as the thread count; text that isn't a number gives 0, which
      // is raised to 1 below.
      threads = std::atoi(argv[i]);
    }
  }
  // hardware_concurrency may return 0 too, and with no threads Parallel would check nothing and
  // report nothing wrong.
  if (threads < 1) threads = 1;
  const auto start = std::chrono::steady_clock::now();
  std::printf("threads: %d\n", threads);
  // The grids always run in full; the rows option shortens only the atan2 pass after them.
  for (int16_t tag : {0, 1, 125, -1234, 2000, -2000, 3600, -3600}) CheckGrid(threads, tag);
  CheckAllAtan2Pairs(threads, rows);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("time: %.0f s\n", seconds);
  return g_any_wrong ? 1 : 0;
}
