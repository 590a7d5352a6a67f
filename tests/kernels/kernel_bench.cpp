/*
 * Times kernels and whole corrections on one synthetic frame and prints, for each CPU level, the
 * nanoseconds per pixel and the speed-up over the reference level. RunKernelBench builds the
 * shared input and a table of entries; Print asks an entry for one level's runner and passes it to
 * NsPerPixel, which keeps the best of five timings. Runners hold references to RunKernelBench's
 * local buffers, so they must be used before those go out of scope. Kernels that rewrite their
 * pixels in place depend on the entry's prepare step to restore them before each timing.
 */
#include "kernel_bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "chroma_rotation.h"
#include "correction_setting.h"
#include "cpu_level.h"
#include "direct_step.h"
#include "rgba_correction.h"
#include "rgba_yc.h"
#if defined(QUENLOR_KERNELS_YC)
#include "chroma_rotator.h"
#include "rotation_cache.h"
#include "memo_hits.h"
#endif
#if defined(QUENLOR_KERNELS_PLANAR)
#include "planar_correction.h"
#endif

namespace {

constexpr int32_t kWidth = 1920, kHeight = 1080;
constexpr int32_t kPixels = kWidth * kHeight;
constexpr int16_t kTag = 125;

// What a picture brings: runs of a few colours, each run a colour met before
// or a new one.
std::vector<uint8_t> PictureRgba() {
  // The fixed seed gives the same picture on every run, so figures from two runs compare like with
  // like.
  std::mt19937 random(1);
  std::vector<uint32_t> palette(4096);
  for (uint32_t& colour : palette) colour = random();
  std::vector<uint8_t> rgba(4 * static_cast<size_t>(kPixels));
  uint32_t colour = 0;
  for (int32_t k = 0; k < kPixels; ++k) {
    // One pixel in four, on average, draws a colour, so runs are about four pixels long. One draw
    // in eight is a fresh random value, the others come from the palette. Pixels before the first
    // draw keep colour 0.
    if (random() % 4 == 0) colour = random() % 8 == 0 ? random() : palette[random() % palette.size()];
    // Only the low 24 bits of the colour are used: 0x11223344 is stored as 0x44, 0x33, 0x22 and
    // then the constant 255.
    rgba[4 * k] = static_cast<uint8_t>(colour);
    rgba[4 * k + 1] = static_cast<uint8_t>(colour >> 8);
    rgba[4 * k + 2] = static_cast<uint8_t>(colour >> 16);
    rgba[4 * k + 3] = 255;
  }
  return rgba;
}

// Converts with the plain form whatever level is being timed, so all levels start from identical
// YC pixels.
std::vector<PIXEL_YC> PictureYc(const std::vector<uint8_t>& rgba) {
  std::vector<PIXEL_YC> yc(kPixels);
  RgbaRowToYcPlain(rgba.data(), yc.data(), kPixels);
  return yc;
}

// Nanoseconds a pixel: the best of a few runs of `run` over `pixels` pixels,
// `prepare` (not timed) before each.
double NsPerPixel(int64_t pixels, const std::function<void()>& prepare, const std::function<void()>& run) {
  // Starts above any real timing so the first run replaces it. The minimum is kept because
  // interruptions by other work can only lengthen a run.
  double best = 1e300;
  for (int rep = 0; rep < 5; ++rep) {
    // Repeated for each timing, not once: an in-place kernel would otherwise be timed on its own
    // output from the second run on.
    prepare();
    const auto start = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count() / static_cast<double>(pixels));
  }
  return best;
}

// Print calls form_of once per level and times the returned function five times, so setup done
// inside form_of stays out of the figures. The default prepare suits entries that leave their
// input untouched.
struct Entry {
  const char* name;
  // The form of a level, ready to time; null where the level has none.
  std::function<std::function<void()>(CpuLevel)> form_of;
  std::function<void()> prepare = [] {};
};

void Print(const Entry& entry) {
  // Stays 0 until the reference level has been timed, so the speed-up column needs that level to
  // come first in CpuLevels(); before it, a dash is printed.
  double plain = 0;
  for (CpuLevel level : CpuLevels()) {
    const std::function<void()> run = entry.form_of(level);
    if (!run) {
      std::printf("%-30s %-10s %10s\n", entry.name, CpuLevelName(level), "-");
      continue;
    }
    const double ns = NsPerPixel(kPixels, entry.prepare, run);
    if (level == CpuLevel::kReference) plain = ns;
    if (plain > 0) {
      // With a plain time of 8 ns and 2 ns at this level, the last column reads 4.00.
      std::printf("%-30s %-10s %10.3f %10.2f\n", entry.name, CpuLevelName(level), ns, plain / ns);
    } else {
      std::printf("%-30s %-10s %10.3f %10s\n", entry.name, CpuLevelName(level), ns, "-");
    }
    // Shows each row as soon as it is measured, even when the output is buffered into a file.
    std::fflush(stdout);
  }
}

}  // namespace

int RunKernelBench() {
  const std::vector<uint8_t> rgba = PictureRgba();
  const std::vector<PIXEL_YC> yc = PictureYc(rgba);
  const CorrectionSetting setting = CorrectionSettingOfTag(kTag);
  const DirectTurn turn = DirectTurnFor(setting.angle);
  std::vector<PIXEL_YC> pixels(kPixels);
  std::vector<uint8_t> out(rgba.size());
  // In-place entries share the one pixels buffer, and the RGBA to YC entry writes to it too, so
  // this full copy also makes the entries independent of their order.
  const auto fresh_pixels = [&] { pixels = yc; };

#if defined(QUENLOR_KERNELS_YC)
  // The memo hits on a memo where every pair of the frame hits.
  auto memo = std::make_unique<RotationCache>();
  for (CacheEntry& slot : memo->slots) slot = CacheEntry{kEmptyTag, 0, 0};
  // There is no range check here: both components must lie from -kCacheBias to kCacheBias - 1. The
  // bias maps -kCacheBias to 0, so the unsigned casts never see a negative number.
  for (const PIXEL_YC& p : yc) {
    const ChromaPair r = RotateChroma(p.cb, p.cr, setting.angle);
    memo->slots[CacheSlotIndex(static_cast<uint32_t>(p.cb + kCacheBias), static_cast<uint32_t>(p.cr + kCacheBias))] =
        CacheEntry{kTag, r.cb, r.cr};
  }
#endif

  std::printf("%d x %d frame of runs of colours, tag %d; ns a pixel, and the plain form's time over the level's\n",
              kWidth, kHeight, kTag);
  std::printf("%-30s %-10s %10s %10s\n", "form", "level", "ns/pixel", "speed-up");
  std::vector<Entry> entries = {
      {"direct step",
       [&](CpuLevel level) -> std::function<void()> {
         const RotatePixelsFn form = DirectStepFor(level);
         // The form is copied because it is a local of the enclosing lambda, which has returned by
         // the time the runner is called; the buffers outlive both and are taken by reference.
         return [&, form] { form(pixels.data(), kPixels, turn); };
       },
       fresh_pixels},
      {"RGBA to YC rows",
       [&](CpuLevel level) -> std::function<void()> {
         const RgbaRowToYcFn form = RgbaRowToYcFor(level);
         return [&, form] { form(rgba.data(), pixels.data(), kPixels); };
       }},
      {"RGBA from YC rows",
       [&](CpuLevel level) -> std::function<void()> {
         const YcRowToRgbaFn form = YcRowToRgbaFor(level);
         return [&, form] { form(yc.data(), rgba.data(), out.data(), kPixels); };
       }},
      {"RGBA one pass",
       [&](CpuLevel level) -> std::function<void()> {
         const CorrectRgbaFn form = CorrectRgbaFor(level);
         // Getting the plain form back above the reference level means the level has no fast form;
         // the null result prints a dash instead of timing the same code again.
         if (form == CorrectRgbaPlain && level != CpuLevel::kReference) return nullptr;
         return [&, form] { form(rgba.data(), out.data(), kPixels, turn); };
       }},
      {"RgbaCorrection",
       [&](CpuLevel level) -> std::function<void()> {
         // Held by shared_ptr because std::function needs a copyable callable; all five timings
         // use this one object.
         auto correction = std::make_shared<RgbaCorrection>(level);
         correction->SetTag(kTag);
         return [&, correction] { correction->CorrectFrame(rgba.data(), out.data(), kWidth, kHeight); };
       }},
  };
#if defined(QUENLOR_KERNELS_YC)
  // Goes in at index 1, just after the direct step; the shared variant below then takes index 2,
  // which keeps the two side by side.
  entries.insert(entries.begin() + 1, Entry{"memo hits (all hits)",
                                            [&](CpuLevel level) -> std::function<void()> {
                                              const MemoHitsFn form = MemoHitsFor(level).owned;
                                              return [&, form] {
                                                // A row at a time, as the frame walk calls it; the pixels left
                                                // over at a row's end are not its work.
                                                for (int32_t row = 0; row < kHeight; ++row)
                                                  form(pixels.data() + row * kWidth, kWidth, memo->slots, kTag);
                                              };
                                            },
                                            fresh_pixels});
  entries.insert(entries.begin() + 2, Entry{"memo hits, shared (all hits)",
                                            [&](CpuLevel level) -> std::function<void()> {
                                              const MemoHitsFn form = MemoHitsFor(level).shared;
                                              return [&, form] {
                                                // A row at a time, as the frame walk calls it; the pixels left
                                                // over at a row's end are not its work.
                                                for (int32_t row = 0; row < kHeight; ++row)
                                                  form(pixels.data() + row * kWidth, kWidth, memo->slots, kTag);
                                              };
                                            },
                                            fresh_pixels});
  entries.push_back(Entry{"ChromaRotator, no memo",
                          [&](CpuLevel level) -> std::function<void()> {
                            // EnsureRotationCache is not called on this rotator, which is what
                            // sets it apart from the warm entry below.
                            auto rotator = std::make_shared<ChromaRotator>(level);
                            rotator->SetSetting(setting);
                            return [&, rotator] {
                              rotator->RotateFrameChroma(YcFrameView{pixels.data(), kWidth, kHeight, kWidth});
                            };
                          },
                          fresh_pixels});
  entries.push_back(Entry{"ChromaRotator, warm memo",
                          [&](CpuLevel level) -> std::function<void()> {
                            auto rotator = std::make_shared<ChromaRotator>(level);
                            rotator->SetSetting(setting);
                            rotator->EnsureRotationCache();
                            // The warming pass runs on a copy, since rotation rewrites the frame
                            // in place and yc must stay the source for fresh_pixels.
                            std::vector<PIXEL_YC> warm = yc;
                            rotator->RotateFrameChroma(YcFrameView{warm.data(), kWidth, kHeight, kWidth});
                            return [&, rotator] {
                              rotator->RotateFrameChroma(YcFrameView{pixels.data(), kWidth, kHeight, kWidth});
                            };
                          },
                          fresh_pixels});
#endif
  // Each level's runner is destroyed before the next is made, so the rotators of different levels
  // are not held in memory together.
  for (const Entry& entry : entries) Print(entry);

#if defined(QUENLOR_KERNELS_PLANAR)
  // The chroma planes of a 4:4:4 frame of the same picture, at each kind of
  // table, warm (the first frame, which fills the table, is not timed).
  for (int bits : {8, 10, 16}) {
    const ChromaMapping mapping(bits);
    // Samples take one byte at 8 bits and two at 10 and 16.
    const size_t bytes = bits > 8 ? 2 : 1;
    std::vector<uint8_t> cb(kPixels * bytes), cr(kPixels * bytes), work_cb, work_cr;
    for (int32_t k = 0; k < kPixels; ++k) {
      const uint16_t b = mapping.FromYc(yc[k].cb), r = mapping.FromYc(yc[k].cr);
      for (size_t byte = 0; byte < bytes; ++byte) {
        // Stores the low byte first: a two-byte sample 0x0123 becomes 0x23, 0x01.
        cb[k * bytes + byte] = static_cast<uint8_t>(b >> (8 * byte));
        cr[k * bytes + byte] = static_cast<uint8_t>(r >> (8 * byte));
      }
    }
    char name[40];
    std::snprintf(name, sizeof name, "PlanarCorrection, %d bits", bits);
    // The entry keeps only a pointer to name, and its lambdas refer to this iteration's planes, so
    // it has to be printed before the iteration ends.
    const Entry entry{name,
                      [&](CpuLevel level) -> std::function<void()> {
                        auto correction = std::make_shared<PlanarCorrection>(bits, setting, level, true);
                        auto threads = std::make_shared<CallingThreadOnly>();
                        // These copies also give the work planes their size, which the untimed
                        // first correction below relies on.
                        work_cb = cb;
                        work_cr = cr;
                        correction->CorrectPlanes(work_cb.data(), work_cr.data(), kPixels, *threads);
                        return [&, correction, threads] {
                          correction->CorrectPlanes(work_cb.data(), work_cr.data(), kPixels, *threads);
                        };
                      },
                      [&] {
                        work_cb = cb;
                        work_cr = cr;
                      }};
    Print(entry);
  }
#endif
  return 0;
}
