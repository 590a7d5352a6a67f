// Times func_proc as the editor calls it. Repetition r of every case runs
// before r + 1 of any, so that a noisy spell of the shared machine is spread
// over the cases; the fastest repetition counts.

#include "tests/plugin/host_bench.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/common/windows/address_space.h"
#include "bench/bench_data.h"
#include "tests/plugin/host_threads.h"
#include "tests/common/windows/seconds_now.h"

namespace {

// What RunHostBench hands to AddressSpaceHog for the case without a table: 96 MiB.
constexpr std::size_t kTableBytes = 100663296;

// One module as the host holds it: its record with the host's fields.
struct Module {
  const char* name;
  // Comes from the module's own get_table and is not released here.
  FILTER* fp;
  EXFUNC exfunc{};
  int track[2] = {0, 0};
};

BOOL __cdecl AlwaysActive(void*) { return TRUE; }

// The record is left pointing at m.track and m.exfunc, so m must stay where it is and outlive
// every later call through fp. Copying or moving a Module after this would leave the record
// pointing at the old one.
void Attach(Module& m, GetFilterTableFn get_table) {
  m.fp = get_table();
  m.exfunc.is_filter_active = AlwaysActive;
  m.fp->track = m.track;
  m.fp->exfunc = &m.exfunc;
}

// Splits a tag into the two tracks, tens and units: 125 gives 12 and 5. Division truncates toward
// zero, so -1234 gives -123 and -4, both negative. The tracks are written before func_update, so
// that the callback finds the new values.
void SetTag(Module& m, int tag) {
  m.track[0] = tag / 10;
  m.track[1] = tag % 10;
  m.fp->func_update(m.fp, 0);
}

// Tells the module it has been switched off, with is_filter_active answering FALSE for as long as
// the message is handled. RunHostBench does this before it takes the address space, so that a
// module that lets its table go on this message cannot get one back.
void SwitchOff(Module& m) {
  m.exfunc.is_filter_active = [](void*) -> BOOL { return FALSE; };
  m.fp->func_WndProc(nullptr, WM_FILTER_CHANGE_ACTIVE, 0, 0, nullptr, m.fp);
  // Back to active, since func_proc is called on the same module next.
  m.exfunc.is_filter_active = AlwaysActive;
}

// input stays as loaded; work is the buffer func_proc changes in place and must be as large as
// input.
struct Frame {
  std::string name;
  int w, h;
  std::vector<PIXEL_YC> input, work;
};

// 0 host threads: the entry null.
void UseThreads(Module& m, int threads) {
  m.exfunc.exec_multi_thread_func = threads == 0 ? nullptr : ExecMultiThreadFunc;
  // One global for all modules, so it has to be set again whenever another configuration's turn
  // comes.
  g_host_threads = threads;
}

// A setting never met before, as each new-setting case needs.
int NewTag(int& next) {
  // 125 is the tag of the warm cases, so it is passed over: with next at 125 the call returns 126
  // and leaves 127.
  if (next == 125) ++next;
  return next++;
}

// Milliseconds for one func_proc call. The copy comes before the clock starts, and is needed each
// time because the call before left its own output in work.
double TimeFrame(Module& m, Frame& f) {
  std::memcpy(f.work.data(), f.input.data(), f.input.size() * sizeof(PIXEL_YC));
  FILTER_PROC_INFO info{};
  info.ycp_edit = f.work.data();
  info.w = f.w;
  info.h = f.h;
  info.max_w = f.w;
  info.max_h = f.h;
  const double start = SecondsNow();
  m.fp->func_proc(m.fp, &info);
  return (SecondsNow() - start) * 1e3;
}

// True only if the file holds at least the given number of bytes; anything after them is not read.
// Binary mode matters on Windows, where text mode would alter line ends and stop at a Ctrl-Z byte.
bool ReadRaw(const std::string& path, std::size_t bytes, std::vector<uint8_t>* data) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  data->resize(bytes);
  const bool ok = std::fread(data->data(), 1, bytes, file) == bytes;
  std::fclose(file);
  return ok;
}

// The photograph at 1080p and 2160p (rgb24 files the script made), and the
// 2,073,600 distinct pairs of a 1080p frame of every pixel a different pair:
// once each at 1080p, four times each in random order at 2160p.
bool LoadFrames(const char* folder, std::vector<Frame>* frames) {
  // Pushes the photograph and then the distinct pairs for each size, 1080p first. RunSplitSweep
  // counts on the 1080p photograph being frames[0].
  for (auto [w, h] : {std::pair{1920, 1080}, std::pair{3840, 2160}}) {
    std::vector<uint8_t> rgb;
    const std::string path = std::string(folder) + "/threads-photo-" + std::to_string(h) + "p.rgb";
    if (!ReadRaw(path, static_cast<std::size_t>(w) * h * 3, &rgb)) {
      std::fprintf(stderr, "test_host: %s is not a %dx%d rgb24 frame\n", path.c_str(), w, h);
      return false;
    }
    const YcFrame photo = PhotoFrom8BitYcbcr("photograph", rgb);
    frames->push_back(Frame{"photograph " + std::to_string(h) + "p", w, h, photo.pixels, photo.pixels});
    std::vector<PIXEL_YC> distinct;
    const YcFrame pairs = EveryPixelADifferentPair();
    // Adds whole copies until the frame is full: one for 2,073,600 pixels, four for 8,294,400.
    // Both sizes are exact multiples, so nothing is left over.
    while (distinct.size() < static_cast<std::size_t>(w) * h) {
      distinct.insert(distinct.end(), pairs.pixels.begin(), pairs.pixels.end());
    }
    // A fixed seed, so that every run times the same order of pairs.
    std::shuffle(distinct.begin(), distinct.end(), std::mt19937(2160));
    frames->push_back(Frame{"2M distinct pairs " + std::to_string(h) + "p", w, h, distinct, distinct});
  }
  return true;
}

}  // namespace

// Times two modules on the same frames and prints a Markdown table. Returns 1 if a frame cannot be
// loaded, otherwise 0.
int RunHostBench(GetFilterTableFn before, GetFilterTableFn after, const char* folder, int reps) {
  std::vector<Frame> frames;
  if (!LoadFrames(folder, &frames)) return 1;
  Module modules[2] = {{"before", nullptr}, {"after", nullptr}};
  Attach(modules[0], before);
  Attach(modules[1], after);
  struct Config {
    Module* module;
    int threads;
  };
  // The index of a configuration is also its column in the printed table. Only the second module
  // is run with host threads.
  const Config configs[] = {{&modules[0], 0}, {&modules[1], 0}, {&modules[1], 1}, {&modules[1], 8}};
  const char* modes[] = {"warm", "new setting", "without the table"};
  constexpr int kConfigs = 4, kModes = 3;
  // Starts above any real time, so that the first repetition replaces it.
  std::vector<double> fastest(frames.size() * kModes * kConfigs, 1e9);
  // Returns a reference, so the same call reads and stores a cell. Frame 1, mode 2, configuration
  // 3 is cell (1 * 3 + 2) * 4 + 3 = 23.
  auto at = [&](std::size_t f, int mode, int c) -> double& { return fastest[(f * kModes + mode) * kConfigs + c]; };
  int next_tag = -2000;  // each new setting one never met before
  for (int r = 0; r < reps; ++r) {
    for (std::size_t f = 0; f < frames.size(); ++f) {
      for (int c = 0; c < kConfigs; ++c) {
        Module& m = *configs[c].module;
        UseThreads(m, configs[c].threads);
        SetTag(m, 125);
        TimeFrame(m, frames[f]);  // the setting of the last frame: warm
        at(f, 0, c) = std::min(at(f, 0, c), TimeFrame(m, frames[f]));
        // Follows straight on the warm frame, so the timed call is the first one with this tag and
        // includes whatever work a change of setting brings.
        SetTag(m, NewTag(next_tag));
        at(f, 1, c) = std::min(at(f, 1, c), TimeFrame(m, frames[f]));
      }
    }
    // Without the table: none can be had while the address space is taken.
    for (Module& m : modules) SwitchOff(m);
    {
      // Lives only in this block, so it is gone before the next repetition times the modes that
      // may have a table.
      AddressSpaceHog hog(kTableBytes);
      for (std::size_t f = 0; f < frames.size(); ++f) {
        for (int c = 0; c < kConfigs; ++c) {
          Module& m = *configs[c].module;
          UseThreads(m, configs[c].threads);
          SetTag(m, 125);
          at(f, 2, c) = std::min(at(f, 2, c), TimeFrame(m, frames[f]));
        }
      }
    }
  }
  std::printf(
      "| frame | case | before, no thread service | after, no thread service | after, 1 host thread | "
      "after, 8 host threads | 8 threads / none |\n|---|---|---|---|---|---|---|\n");
  for (std::size_t f = 0; f < frames.size(); ++f) {
    for (int mode = 0; mode < kModes; ++mode) {
      // The last column divides the time with 8 threads by the time with none: 2 ms against 8 ms
      // prints 0.25.
      std::printf("| %s | %s | %.2f ms | %.2f ms | %.2f ms | %.2f ms | %.2f |\n", frames[f].name.c_str(), modes[mode],
                  at(f, mode, 0), at(f, mode, 1), at(f, mode, 2), at(f, mode, 3), at(f, mode, 3) / at(f, mode, 1));
    }
  }
  return 0;
}

// Times one module with no host threads and with 8 on crops from 65,536 to 2,073,600 pixels, which
// shows from what size the threads pay.
int RunSplitSweep(GetFilterTableFn module, const char* folder, int reps) {
  std::vector<Frame> frames;
  if (!LoadFrames(folder, &frames)) return 1;
  const Frame& photo = frames[0];
  // Crops of the photograph's top left corner, whole rows of the crop.
  std::vector<Frame> crops;
  for (auto [w, h] : {std::pair{256, 256}, std::pair{512, 512}, std::pair{724, 724}, std::pair{1024, 1024},
                      std::pair{1280, 1024}, std::pair{1536, 1024}, std::pair{1920, 1080}}) {
    // The largest crop is the whole 1920 x 1080 photograph, so no row below reaches outside it.
    Frame crop{std::to_string(w) + " x " + std::to_string(h), w, h, {}, {}};
    for (int i = 0; i < h; ++i) {
      // Rows are photo.w apart in the source but w apart in the crop: row 2 of the 256-wide crop
      // takes pixels 3840 to 4095.
      crop.input.insert(crop.input.end(), photo.input.begin() + i * photo.w, photo.input.begin() + i * photo.w + w);
    }
    crop.work = crop.input;
    crops.push_back(crop);
  }
  Module m{"sweep", nullptr};
  Attach(m, module);
  // Four cells a crop, in the order printed: warm without and with threads, then a new setting
  // without and with. Crop 1, new setting, 8 threads is cell 7.
  std::vector<double> fastest(crops.size() * 4, 1e9);
  int next_tag = -2000;
  for (int r = 0; r < reps; ++r) {
    for (std::size_t k = 0; k < crops.size(); ++k) {
      for (int c = 0; c < 2; ++c) {
        UseThreads(m, c == 0 ? 0 : 8);
        SetTag(m, 125);
        TimeFrame(m, crops[k]);
        fastest[4 * k + c] = std::min(fastest[4 * k + c], TimeFrame(m, crops[k]));
        SetTag(m, NewTag(next_tag));
        fastest[4 * k + 2 + c] = std::min(fastest[4 * k + 2 + c], TimeFrame(m, crops[k]));
      }
    }
  }
  std::printf(
      "| photograph crop | pixels | warm, none | warm, 8 threads | new setting, none | new setting, 8 threads |\n"
      "|---|---|---|---|---|---|\n");
  for (std::size_t k = 0; k < crops.size(); ++k) {
    std::printf("| %s | %d | %.3f ms | %.3f ms | %.3f ms | %.3f ms |\n", crops[k].name.c_str(), crops[k].w * crops[k].h,
                fastest[4 * k], fastest[4 * k + 1], fastest[4 * k + 2], fastest[4 * k + 3]);
  }
  return 0;
}

namespace {

// A kind of frames: one still, or a sequence played in order.
struct FrameKind {
  std::string name;
  // Each holds kFramePixels pixels, as TimeKindFrame expects.
  std::vector<std::vector<PIXEL_YC>> frames;
};

constexpr std::size_t kFramePixels = std::size_t{kBenchWidth} * kBenchHeight;

// NAME.rgb in the folder: whole 1080p rgb24 frames, as many as it holds.
std::vector<std::vector<uint8_t>> RgbFramesOf(const std::string& path) {
  // A missing file and one shorter than a frame both give an empty list, which LoadKinds reports.
  // An incomplete frame at the end is dropped.
  std::vector<std::vector<uint8_t>> frames;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return frames;
  for (;;) {
    // A new buffer each turn, since the last one was moved into the list.
    std::vector<uint8_t> rgb(kFramePixels * 3);
    if (std::fread(rgb.data(), 1, rgb.size(), file) != rgb.size()) break;
    frames.push_back(std::move(rgb));
  }
  std::fclose(file);
  return frames;
}

// Each pixel has one chance in four of drawing a new colour, so a colour runs for about four
// pixels. The seed is fixed and the frame comes out the same each time.
std::vector<PIXEL_YC> RunsOfColours() {
  std::mt19937 random(4);
  std::vector<PIXEL_YC> palette(4096);
  for (PIXEL_YC& p : palette) {
    // The remainder is made signed before 2048 is taken off, which gives -2048 to 2047; in
    // unsigned arithmetic the small values would wrap.
    p = PIXEL_YC{0, static_cast<int16_t>(static_cast<int>(random() % 4096) - 2048),
                 static_cast<int16_t>(static_cast<int>(random() % 4096) - 2048)};
  }
  std::vector<PIXEL_YC> frame(kFramePixels);
  PIXEL_YC colour = palette[0];
  for (PIXEL_YC& p : frame) {
    if (random() % 4 == 0) colour = palette[random() % palette.size()];
    p = colour;
  }
  return frame;
}

// Gathers the stills, videos and made-up frames in the order the table prints them. Stops with
// false at the first photograph or video that yields no whole frame.
bool LoadKinds(const char* folder, std::vector<FrameKind>* kinds) {
  const std::string dir(folder);
  std::vector<PIXEL_YC> first_photo;
  for (const char* name : {"Kleiber", "Fossa", "Infinite-Sea", "Painting-Colors"}) {
    auto rgb = RgbFramesOf(dir + "/memo-photo-" + name + ".rgb");
    if (rgb.empty()) {
      std::fprintf(stderr, "test_host: no %s/memo-photo-%s.rgb\n", folder, name);
      return false;
    }
    kinds->push_back(FrameKind{std::string("photograph ") + name, {PhotoFrom8BitYcbcr(name, rgb[0]).pixels}});
    if (first_photo.empty()) {
      // A copy and not a reference, because the push_backs that follow may move the kinds in
      // memory. It is used again for the grain and for the last kind.
      first_photo = kinds->back().frames[0];
      kinds->push_back(FrameKind{"10-bit source at full precision", {PhotoAtFullPrecision(name, rgb[0]).pixels}});
      const YcFrame photo{name, first_photo};
      kinds->push_back(FrameKind{"grain", {PhotoWithGrain(name, photo, 400000).pixels}});
    }
  }
  for (const char* video : {"testsrc2", "pan"}) {
    FrameKind kind{std::string("8-bit video, ") + video, {}};
    for (const auto& rgb : RgbFramesOf(dir + "/memo-video-" + video + ".rgb")) {
      kind.frames.push_back(PhotoFrom8BitYcbcr(video, rgb).pixels);
    }
    if (kind.frames.empty()) {
      std::fprintf(stderr, "test_host: no %s/memo-video-%s.rgb\n", folder, video);
      return false;
    }
    kinds->push_back(std::move(kind));
  }
  std::vector<PIXEL_YC> distinct = EveryPixelADifferentPair().pixels;
  kinds->push_back(FrameKind{"all-distinct pairs", {distinct}});
  kinds->push_back(FrameKind{"runs of colours", {RunsOfColours()}});
  kinds->push_back(FrameKind{"flat colour", {std::vector<PIXEL_YC>(kFramePixels, PIXEL_YC{0, 300, -200})}});
  // Two unlike frames in turn, so that in the next-frame case whatever a module kept from one
  // frame meets a very different one.
  kinds->push_back(FrameKind{"fooler: noise, photograph, ...", {distinct, first_photo}});
  return true;
}

// TimeFrame for frames that share one work buffer. input and work must both hold a full
// kBenchWidth by kBenchHeight frame.
double TimeKindFrame(Module& m, const std::vector<PIXEL_YC>& input, std::vector<PIXEL_YC>& work) {
  std::memcpy(work.data(), input.data(), input.size() * sizeof(PIXEL_YC));
  FILTER_PROC_INFO info{};
  info.ycp_edit = work.data();
  info.w = kBenchWidth;
  info.h = kBenchHeight;
  info.max_w = kBenchWidth;
  info.max_h = kBenchHeight;
  const double start = SecondsNow();
  m.fp->func_proc(m.fp, &info);
  return (SecondsNow() - start) * 1e3;
}

// A pass over the frame touching cb and cr of every pixel, as a warm frame
// through the table must at least.
double TimeMemoryFloor(const std::vector<PIXEL_YC>& input, std::vector<PIXEL_YC>& work) {
  std::memcpy(work.data(), input.data(), input.size() * sizeof(PIXEL_YC));
  const double start = SecondsNow();
  for (PIXEL_YC& p : work) {
    p.cb = static_cast<int16_t>(~p.cb);
    p.cr = static_cast<int16_t>(~p.cr);
  }
  const double took = (SecondsNow() - start) * 1e3;
  // The volatile write uses a result of the loop, so that the compiler cannot drop the pass being
  // timed.
  volatile int16_t keep = work[work.size() / 2].cb;
  (void)keep;
  return took;
}

}  // namespace

// Compares a module left to choose for itself with one told to use the table and one told to go
// direct, all without host threads.
int RunMemoBench(GetFilterTableFn measured, GetFilterTableFn table, GetFilterTableFn direct, const char* folder,
                 int reps) {
  std::vector<FrameKind> kinds;
  if (!LoadKinds(folder, &kinds)) return 1;
  // Each module reads QUENLOR_MEMO when its first callback comes.
  Module modules[3] = {{"measured", nullptr}, {"table", nullptr}, {"direct", nullptr}};
  // An empty value removes the variable, so the first module runs with nothing set.
  const char* uses[3] = {"QUENLOR_MEMO=", "QUENLOR_MEMO=table", "QUENLOR_MEMO=direct"};
  GetFilterTableFn tables[3] = {measured, table, direct};
  for (int k = 0; k < 3; ++k) {
    // Has to come before SetTag, whose func_update is the module's first callback. Set later, the
    // value would be missed, or the next module's would be read.
    _putenv(uses[k]);
    Attach(modules[k], tables[k]);
    UseThreads(modules[k], 0);
    SetTag(modules[k], 125);
  }
  _putenv("QUENLOR_MEMO=");
  enum { kWarm, kNewSetting, kNextFrame, kCells };
  // fastest[kind][module][cell]: ms a frame, the mean over the kind's frames.
  std::vector<double> fastest(kinds.size() * 3 * kCells, 1e9), floor(kinds.size(), 1e9);
  auto at = [&](std::size_t kind, int module, int cell) -> double& {
    return fastest[(kind * 3 + module) * kCells + cell];
  };
  std::vector<PIXEL_YC> work(kFramePixels);
  int next_tag = -2000;
  for (int r = 0; r < reps; ++r) {
    for (std::size_t k = 0; k < kinds.size(); ++k) {
      const auto& frames = kinds[k].frames;
      const double n = static_cast<double>(frames.size());
      // Taken on the first frame only, as the pass does the same work whatever the pixels hold.
      floor[k] = std::min(floor[k], TimeMemoryFloor(frames[0], work));
      for (int mod = 0; mod < 3; ++mod) {
        Module& m = modules[mod];
        double warm = 0, fresh = 0, next = 0;
        SetTag(m, 125);
        // Each frame is run twice and the second run counts as warm. The loop ends on the last
        // frame, so the next-frame pass after it begins with a real change of frame unless the
        // kind has just one.
        for (const auto& frame : frames) {
          TimeKindFrame(m, frame, work);
          warm += TimeKindFrame(m, frame, work);
        }
        // In order, from the last frame to the first again.
        for (const auto& frame : frames) next += TimeKindFrame(m, frame, work);
        for (const auto& frame : frames) {
          // Back to 125 and one untimed run on this frame, so that every new setting is timed from
          // the same starting point.
          SetTag(m, 125);
          TimeKindFrame(m, frame, work);
          SetTag(m, NewTag(next_tag));
          fresh += TimeKindFrame(m, frame, work);
        }
        // The mean over the kind's frames is taken within a repetition, and the smallest mean is
        // kept.
        at(k, mod, kWarm) = std::min(at(k, mod, kWarm), warm / n);
        at(k, mod, kNewSetting) = std::min(at(k, mod, kNewSetting), fresh / n);
        at(k, mod, kNextFrame) = std::min(at(k, mod, kNextFrame), next / n);
      }
    }
  }
  std::printf(
      "| frames | case | measured | table | direct | measured / better | measured / direct | floor | choice |\n"
      "|---|---|---|---|---|---|---|---|---|\n");
  const char* cells[kCells] = {"warm", "new setting", "next frame"};
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    for (int cell = 0; cell < kCells; ++cell) {
      // With 3.1 ms measured, 3.0 for the table and 9.0 direct, the choice printed is the table; a
      // tie also counts as the table.
      const double measured_ms = at(k, 0, cell), table_ms = at(k, 1, cell), direct_ms = at(k, 2, cell);
      // The path the measured walk took, told by which of the two its time is nearer.
      const char* choice = std::abs(measured_ms - table_ms) <= std::abs(measured_ms - direct_ms) ? "table" : "direct";
      std::printf("| %s | %s | %.2f ms | %.2f ms | %.2f ms | %.2f | %.2f | %.2f ms | %s |\n", kinds[k].name.c_str(),
                  cells[cell], measured_ms, table_ms, direct_ms, measured_ms / std::min(table_ms, direct_ms),
                  measured_ms / direct_ms, floor[k], choice);
    }
  }
  return 0;
}
