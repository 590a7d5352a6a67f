#include "bench/bench_cases.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include <cstdio>
#include <cstdlib>

#include "yc/chroma_rotator.h"
#include "core/correction_setting.h"
#include "core/direct_step.h"
#include "core/platform/table_memory.h"
#include "core/prefetch.h"
#include "yc/rotation_cache.h"
#include "core/rotation_steps.h"
#include "rgba/rgba_correction.h"

#if defined(QUENLOR_BENCH_FFMPEG)
#include "bench/ffmpeg_hue.h"
#endif

namespace {

// A frame's pristine pixels and the copy a case works on.
struct Workspace {
  explicit Workspace(const YcFrame& frame) : original(frame.pixels), work(frame.pixels) {}
  void Restore() { std::memcpy(work.data(), original.data(), original.size() * sizeof(PIXEL_YC)); }
  YcFrameView View() { return YcFrameView{work.data(), kBenchWidth, kBenchHeight, kBenchWidth}; }
  std::vector<PIXEL_YC> original;
  std::vector<PIXEL_YC> work;
};

// RotateChroma's steps over the C library's functions (not correctly rounded).
void RotatePixelsLibm(PIXEL_YC* pixels, int32_t n, float angle) {
  // Lambdas, so the C library's overloads for double are the ones taken.
  auto atan2 = [](double y, double x) { return std::atan2(y, x); };
  auto sin = [](double x) { return std::sin(x); };
  auto cos = [](double x) { return std::cos(x); };
  for (int32_t j = 0; j < n; ++j) {
    const ChromaPair out = RotateChromaWith(pixels[j].cb, pixels[j].cr, angle, atan2, sin, cos);
    pixels[j].cb = out.cb;
    pixels[j].cr = out.cr;
  }
}

constexpr int64_t kFramePixels = int64_t{kBenchWidth} * kBenchHeight;

using Rotator = std::shared_ptr<ChromaRotator>;

void FreshTable(ChromaRotator& rotator) {
  rotator.ReleaseRotationCache();
  rotator.EnsureRotationCache();
}

void SetTracks(ChromaRotator& rotator, int32_t coarse, int32_t fine) {
  rotator.SetSetting(CorrectionSettingFromTracks(coarse, fine));
}

// The floors' slot of a pixel, with no range test: the bare shape of a lookup.
template <typename Entry>
Entry* FloorSlotOf(Entry* slots, const PIXEL_YC& p) {
  return &slots[CacheSlotIndex(static_cast<uint32_t>(p.cb + kCacheBias) & 0xFFF,
                               static_cast<uint32_t>(p.cr + kCacheBias) & 0xFFF)];
}

void AddFrameCases(std::vector<BenchCase>& cases, const YcFrame& frame, bool with_kernels, const Rotator& rotator) {
  auto space = std::make_shared<Workspace>(frame);
  auto restore = [space] { space->Restore(); };
  auto rotate = [space, rotator] { rotator->RotateFrameChroma(space->View()); };

  // The memory floor: read and write cb and cr of every pixel, in place.
  cases.push_back({"memory floor/" + frame.name, kFramePixels, [] {}, restore,
                   [space] {
                     for (PIXEL_YC& p : space->work) {
                       p.cb ^= 1;
                       p.cr ^= 1;
                     }
                   }});
  // A table made anew and filled by one frame under tag 125.
  auto warm_up = [space, rotator] {
    FreshTable(*rotator);
    SetTracks(*rotator, 12, 5);
    space->Restore();
    rotator->RotateFrameChroma(space->View());
  };
  cases.push_back({"warm table/" + frame.name, kFramePixels, warm_up, restore, rotate});
  // Every run under the other of two tags: the table is warm, but not for this
  // one. The setup may run again before each repetition: the first run after it
  // must take tag 126, not the 125 it warmed the table for.
  auto flip = std::make_shared<int>(0);
  cases.push_back({"setting changed/" + frame.name, kFramePixels,
                   [warm_up, flip] {
                     warm_up();
                     *flip = 0;
                   },
                   [space, flip, rotator] {
                     space->Restore();
                     *flip ^= 1;
                     SetTracks(*rotator, 12, 5 + *flip);
                   },
                   rotate});
  cases.push_back({"first frame after switching on/" + frame.name, kFramePixels,
                   [rotator] { SetTracks(*rotator, 12, 5); },
                   [space, rotator] {
                     space->Restore();
                     rotator->ReleaseRotationCache();
                   },
                   [space, rotator] {
                     rotator->EnsureRotationCache();
                     rotator->RotateFrameChroma(space->View());
                   }});
  // The floor of a slot read per pixel: a bare loop of the table path's shape,
  // reading every pixel's slot of the same table (asked for kFloorReadAhead
  // pixels ahead) and writing its pair into the pixel, with no test at all.
  cases.push_back({"slot read floor/" + frame.name, kFramePixels, warm_up, restore, [space, rotator] {
                     const CacheEntry* slots = rotator->rotation_cache()->slots;
                     PIXEL_YC* pixels = space->work.data();
                     const auto n = static_cast<int32_t>(space->work.size());
                     for (int32_t j = 0; j < n; ++j) {
                       if (j + kFloorReadAhead < n) PrefetchForRead(FloorSlotOf(slots, pixels[j + kFloorReadAhead]));
                       std::memcpy(&pixels[j].cb, &FloorSlotOf(slots, pixels[j])->cb, 2 * sizeof(int16_t));
                     }
                   }});
  // The memory side of a miss without its computing: the same loop also
  // writing the slot, as a miss fills it (tag and pair, 6 bytes).
  cases.push_back({"slot fill floor/" + frame.name, kFramePixels, warm_up, restore, [space, rotator] {
                     auto* slots = const_cast<CacheEntry*>(rotator->rotation_cache()->slots);
                     PIXEL_YC* pixels = space->work.data();
                     const auto n = static_cast<int32_t>(space->work.size());
                     for (int32_t j = 0; j < n; ++j) {
                       // Asked for as for a write (the walk itself asks only to read).
                       if (j + kFloorReadAhead < n)
                         __builtin_prefetch(FloorSlotOf(slots, pixels[j + kFloorReadAhead]), 1);
                       CacheEntry* slot = FloorSlotOf(slots, pixels[j]);
                       std::memcpy(&pixels[j].cb, &slot->cb, 2 * sizeof(int16_t));
                       *slot = CacheEntry{125, pixels[j].cb, pixels[j].cr};
                     }
                   }});
  cases.push_back({"direct/" + frame.name, kFramePixels,
                   [rotator] {
                     rotator->ReleaseRotationCache();
                     SetTracks(*rotator, 12, 5);
                   },
                   restore, rotate});
  if (!with_kernels) return;
  // The straightforward scalar loop a user would write, over the C library's
  // atan2, sin and cos, against which the direct step is measured.
  const float angle = CorrectionSettingFromTracks(12, 5).angle;
  cases.push_back(
      {"direct step libm scalar loop/" + frame.name, kFramePixels, [] {}, restore,
       [space, angle] { RotatePixelsLibm(space->work.data(), static_cast<int32_t>(space->work.size()), angle); }});
  // Every kernel, the plain RotateChroma loop ("reference") first.
  for (CpuLevel level : CpuLevels()) {
    const std::string name = CpuLevelName(level);
    const DirectStep direct_step(angle, level);
    cases.push_back(
        {"direct step " + name + "/" + frame.name, kFramePixels, [] {}, restore,
         [space, direct_step] { direct_step(space->work.data(), static_cast<int32_t>(space->work.size())); }});
  }
}

// The RGBA layer on one photograph and on noise against the floor of reading
// every RGBA pixel and writing it to the output frame, and its two row forms
// alone, a 1,024-pixel chunk at a time as the layer runs them.
void AddRgbaCases(std::vector<BenchCase>& cases, const std::string& name, const std::vector<uint8_t>& rgba,
                  CpuLevel level) {
  auto out = std::make_shared<std::vector<uint8_t>>(rgba.size());
  const uint8_t* in = rgba.data();
  cases.push_back({"rgba memory floor/" + name, kFramePixels, [] {}, [] {},
                   [out, in] {
                     uint8_t* to = out->data();
                     for (int64_t k = 0; k < kFramePixels; ++k) {
                       uint32_t pixel;
                       std::memcpy(&pixel, in + 4 * k, 4);
                       pixel ^= 0x00010101u;
                       std::memcpy(to + 4 * k, &pixel, 4);
                     }
                   }});
  auto correction = std::make_shared<RgbaCorrection>(level);
  correction->SetTag(125);
  cases.push_back({"rgba frame/" + name, kFramePixels, [] {}, [] {},
                   [correction, out, in] { correction->CorrectFrame(in, out->data(), kBenchWidth, kBenchHeight); }});
  auto noise = std::make_shared<std::vector<uint8_t>>(rgba.size());
  uint32_t x = 2463534242u;
  for (uint8_t& byte : *noise) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    byte = static_cast<uint8_t>(x);
  }
  cases.push_back(
      {"rgba frame/noise", kFramePixels, [] {}, [] {},
       [correction, out, noise] { correction->CorrectFrame(noise->data(), out->data(), kBenchWidth, kBenchHeight); }});
  const RgbaRowToYcFn to_yc = RgbaRowToYcFor(level);
  const YcRowToRgbaFn to_rgba = YcRowToRgbaFor(level);
  auto yc = std::make_shared<std::vector<PIXEL_YC>>(1024);
  // The three steps apart, a chunk at a time, against the one-pass form.
  const DirectStep step(CorrectionSettingOfTag(125).angle, level);
  cases.push_back({"rgba steps apart/" + name, kFramePixels, [] {}, [] {},
                   [to_yc, to_rgba, yc, in, out, step] {
                     for (int64_t k = 0; k < kFramePixels; k += 1024) {
                       to_yc(in + 4 * k, yc->data(), 1024);
                       step(yc->data(), 1024);
                       to_rgba(yc->data(), in + 4 * k, out->data() + 4 * k, 1024);
                     }
                   }});
  cases.push_back({"rgba to yc/" + name, kFramePixels, [] {}, [] {},
                   [to_yc, yc, in] {
                     for (int64_t k = 0; k < kFramePixels; k += 1024) to_yc(in + 4 * k, yc->data(), 1024);
                   }});
  cases.push_back({"rgba from yc/" + name, kFramePixels, [to_yc, yc, in] { to_yc(in, yc->data(), 1024); }, [] {},
                   [to_rgba, yc, in, out] {
                     for (int64_t k = 0; k < kFramePixels; k += 1024)
                       to_rgba(yc->data(), in, out->data() + 4 * k, 1024);
                   }});
}

}  // namespace

std::vector<BenchCase> MakeBenchCases(const BenchInputs& inputs) {
  std::string error;
  const std::optional<CpuLevel> level = ParseCpuLevel(std::getenv("QUENLOR_CPU"), &error);
  if (!level) {
    std::fprintf(stderr, "quenlor_bench: QUENLOR_CPU=%s\n", error.c_str());
    std::exit(2);
  }
  // One rotator for every case, as a host holds one per filter instance.
  const Rotator rotator = std::make_shared<ChromaRotator>(*level);
  std::vector<BenchCase> cases;
  // Making the table against the page-fault floor: fresh memory, every byte written.
  cases.push_back({"table creation/", 0, [rotator] { rotator->ReleaseRotationCache(); },
                   [rotator] { rotator->ReleaseRotationCache(); }, [rotator] { rotator->EnsureRotationCache(); }});
  auto block = std::make_shared<void*>(nullptr);
  cases.push_back({"page-fault floor/", 0, [rotator] { rotator->ReleaseRotationCache(); },
                   [block] {
                     if (*block != nullptr) PlatformTableMemory().release(*block, sizeof(RotationCache));
                     *block = nullptr;
                   },
                   [block] {
                     *block = PlatformTableMemory().allocate(sizeof(RotationCache));
                     std::memset(*block, 0x5A, sizeof(RotationCache));
                   }});
  for (size_t k = 0; k < inputs.photos_8bit.size(); ++k) {
    AddFrameCases(cases, inputs.photos_8bit[k], k == 0, rotator);
    AddFrameCases(cases, inputs.photos_full[k], false, rotator);
  }
  AddFrameCases(cases, inputs.worst_case, true, rotator);
  for (const YcFrame& frame : inputs.grain) AddFrameCases(cases, frame, false, rotator);
  if (!inputs.rgba.empty()) AddRgbaCases(cases, inputs.rgba_name, inputs.rgba, *level);
#if defined(QUENLOR_BENCH_FFMPEG)
  for (const Yuv444p10Frame& frame : inputs.photos_10bit) {
    auto hue = std::make_shared<std::unique_ptr<FfmpegHue>>();
    cases.push_back({"ffmpeg hue/" + frame.name + "/10-bit", kFramePixels,
                     [hue, &frame] {
                       if (!*hue) *hue = std::make_unique<FfmpegHue>(frame, 12.5);
                     },
                     [] {}, [hue] { (*hue)->FilterOneFrame(); }});
  }
#endif
  return cases;
}

BenchInputs LoadBenchInputs(const std::string& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".rgb") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  BenchInputs inputs{{}, {}, {}, EveryPixelADifferentPair(), {}, {}, {}};
  for (const auto& file : files) {
    const std::vector<uint8_t> rgb = ReadRgbFile(file.string());
    const std::string name = file.stem().string();
    inputs.photos_8bit.push_back(PhotoFrom8BitYcbcr(name, rgb));
    inputs.photos_full.push_back(PhotoAtFullPrecision(name, rgb));
    inputs.photos_10bit.push_back(PhotoAs10Bit(name, rgb));
    // Grain and the RGBA cases on the project's sample photograph, or the first one.
    if (inputs.rgba.empty() || name == "Kleiber") {
      inputs.rgba_name = name;
      inputs.rgba = RgbaOf(rgb);
    }
  }
  for (const YcFrame& photo : inputs.photos_8bit) {
    if (photo.name != inputs.rgba_name + "/8-bit") continue;
    for (const auto& [label, pairs] : {std::pair{"grain 200K", 200000}, std::pair{"grain 500K", 500000}}) {
      inputs.grain.push_back(PhotoWithGrain(label, photo, pairs));
      std::fprintf(stderr, "%s: %s with grain, %zu distinct pairs\n", label, inputs.rgba_name.c_str(),
                   DistinctPairs(inputs.grain.back()));
    }
  }
  return inputs;
}
