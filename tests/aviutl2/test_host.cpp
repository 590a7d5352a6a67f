// Plays ExEdit2 against the real Quenlor.auf2: loads it as the host does,
// reads its table at the host's offsets, writes the item's value before each
// call and hands func_proc_video records and image calls of its own, checking
// every byte it gets back against the definition.
//
//   aviutl2_test_host Quenlor.auf2                         run the checks
//   aviutl2_test_host --show Quenlor.auf2                  tell what the host sees
//   aviutl2_test_host --correct Quenlor.auf2 W H IN OUT VALUE...
//       IN's frame (raw RGBA) through func_proc_video at each VALUE, the frames
//       one after another into OUT, each checked against the definition
//   aviutl2_test_host --noise W H SEED OUT                 a frame of random colours and alpha
//   aviutl2_test_host --bench Quenlor.auf2 W H FRAME [REPS]  the timings of scripts/bench.sh
//   aviutl2_test_host --compare W H FRAME REPS MODULE:THREADS...
//       warm and new-setting calls of several modules (each file loaded
//       once), each on THREADS processors, and warm calls after a pause of
//       250 ms: scripts/bench-threads.sh

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/windows/address_space.h"
#include "tests/common/caller_float_states.h"
#include "core/cpu_level.h"
#include "tests/aviutl2/guarded_record.h"
#include "tests/common/windows/host_checks.h"
#include "aviutl2/host_filter2.h"
#include "tests/common/windows/load_cycles.h"
#include "tests/common/windows/refused_heap.h"
#include "rgba/rgba_correction.h"
#include "tests/common/rgba_definition.h"
#include "tests/common/windows/seconds_now.h"

namespace {

HostChecks checks;

// The exports, looked up by name as the host does.
struct Module {
  HMODULE handle = nullptr;
  GetFilterPluginTableFn get_table = nullptr;
  InitializePluginFn initialize = nullptr;
  UninitializePluginFn uninitialize = nullptr;
  RequiredVersionFn required_version = nullptr;
};

template <typename Fn>
Fn Export(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

bool FindExports(HMODULE handle, const char* path, Module* m) {
  m->handle = handle;
  m->get_table = Export<GetFilterPluginTableFn>(m->handle, "GetFilterPluginTable");
  m->initialize = Export<InitializePluginFn>(m->handle, "InitializePlugin");
  m->uninitialize = Export<UninitializePluginFn>(m->handle, "UninitializePlugin");
  m->required_version = Export<RequiredVersionFn>(m->handle, "RequiredVersion");
  if (!m->get_table || !m->initialize || !m->uninitialize || !m->required_version) {
    std::fprintf(stderr,
                 "aviutl2_test_host: %s lacks one of GetFilterPluginTable, InitializePlugin, "
                 "UninitializePlugin, RequiredVersion\n",
                 path);
    return false;
  }
  return true;
}

bool Load(const char* path, Module* m) {
  HMODULE handle = LoadLibraryA(path);
  if (!handle) {
    std::fprintf(stderr, "aviutl2_test_host: cannot load %s (error %lu)\n", path, GetLastError());
    return false;
  }
  return FindExports(handle, path, m);
}

// The object's image as the host holds it, and what the plug-in did with it.
struct HostObject {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> image;
  int get_calls = 0;
  int set_calls = 0;
  int set_width = -1;
  int set_height = -1;
  int texture_calls = 0;
  std::function<void()> inside_get;  // runs within get_image_data, after the copy

  HostObject() = default;
  HostObject(int w, int h, std::vector<uint8_t> pixels) : width(w), height(h), image(std::move(pixels)) {}
  std::size_t bytes() const { return static_cast<std::size_t>(width) * height * 4; }
};

// The image calls carry no context: each thread's call has its own object.
thread_local HostObject* t_object = nullptr;

void HostGetImageData(PIXEL_RGBA* dst) {
  HostObject& o = *t_object;
  ++o.get_calls;
  std::memcpy(dst, o.image.data(), o.bytes());
  if (o.inside_get) o.inside_get();
}

void HostSetImageData(const PIXEL_RGBA* src, int w, int h) {
  HostObject& o = *t_object;
  ++o.set_calls;
  o.set_width = w;
  o.set_height = h;
  if (w == o.width && h == o.height && src) std::memcpy(o.image.data(), src, o.bytes());
}

void* HostTexture() {
  ++t_object->texture_calls;
  return nullptr;
}

// One call's records, as the baseline host (2.00beta24) lays them out, each
// ending where a page ends.
class HostCall {
 public:
  HostCall() : scene_("SCENE_INFO"), object_("OBJECT_INFO"), video_("FILTER_PROC_VIDEO") {
    *scene_.get() = SCENE_INFO{1920, 1080, 30, 1, 48000};
    video_->scene = scene_.get();
    video_->object = object_.get();
    video_->get_image_data = HostGetImageData;
    video_->set_image_data = HostSetImageData;
    video_->get_image_texture2d = HostTexture;
    video_->get_framebuffer_texture2d = HostTexture;
  }

  // The host writes the instance's value into the item, then calls.
  bool Run(FILTER_PLUGIN_TABLE* table, HostObject& o, double value) {
    auto* track = static_cast<FILTER_ITEM_TRACK*>(table->items[0]);
    track->value = value;
    OBJECT_INFO& info = *object_.get();
    info = OBJECT_INFO{};
    info.id = ++calls_;
    info.frame = static_cast<int>(calls_ % 300);
    info.frame_total = 300;
    info.width = o.width;
    info.height = o.height;
    info.effect_id = 7;
    t_object = &o;
    const bool result = table->func_proc_video(video_.get());
    t_object = nullptr;
    return result;
  }

 private:
  GuardedRecord<SCENE_INFO> scene_;
  GuardedRecord<OBJECT_INFO> object_;
  GuardedRecord<FILTER_PROC_VIDEO> video_;
  int64_t calls_ = 0;
};

// SplitMix64: the same frames on every run.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

 private:
  uint64_t state_;
};

// Random colours and alpha; with a palette, the colours come from that many
// random ones (a big frame's definition then stays quick to compute).
std::vector<uint8_t> RandomFrame(int w, int h, uint64_t seed, int palette = 0) {
  Random random(seed);
  std::vector<uint32_t> colours(palette);
  for (uint32_t& c : colours) c = static_cast<uint32_t>(random.Next());
  std::vector<uint8_t> frame(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t k = 0; k < frame.size(); k += 4) {
    const uint64_t r = random.Next();
    const uint32_t c = palette ? colours[r % palette] : static_cast<uint32_t>(r);
    frame[k] = static_cast<uint8_t>(c);
    frame[k + 1] = static_cast<uint8_t>(c >> 8);
    frame[k + 2] = static_cast<uint8_t>(c >> 16);
    frame[k + 3] = static_cast<uint8_t>(r >> 40);  // alpha apart from the colour, 0 and 255 included
  }
  return frame;
}

std::string Describe(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
  std::size_t wrong = 0, first = 0;
  for (std::size_t k = 0; k < want.size(); ++k) {
    if (got[k] != want[k] && wrong++ == 0) first = k;
  }
  if (wrong == 0) return "";
  const std::size_t p = first / 4 * 4;
  char text[160];
  std::snprintf(text, sizeof text, ": %zu wrong bytes, first pixel %zu is %d,%d,%d,%d, want %d,%d,%d,%d", wrong, p / 4,
                got[p], got[p + 1], got[p + 2], got[p + 3], want[p], want[p + 1], want[p + 2], want[p + 3]);
  return text;
}

std::string Utf8(const wchar_t* text) {
  char out[256];
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, out, sizeof out, nullptr, nullptr);
  return n > 0 ? std::string(out, n - 1) : std::string("?");
}

template <typename T>
T At(const void* record, std::size_t offset) {
  T value;
  std::memcpy(&value, static_cast<const uint8_t*>(record) + offset, sizeof value);
  return value;
}

bool SameWide(const wchar_t* got, const wchar_t* want) { return got && std::wcscmp(got, want) == 0; }

bool Writable(const void* p) {
  MEMORY_BASIC_INFORMATION info;
  if (VirtualQuery(p, &info, sizeof info) != sizeof info) return false;
  return (info.Protect & (PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY)) != 0;
}

uint64_t Bits(double d) {
  uint64_t b;
  std::memcpy(&b, &d, 8);
  return b;
}

void CheckVersionGate(const Module& m) {
  checks.Section("version gate");
  checks.Equal(m.required_version(), 2002400u, "RequiredVersion is 2.00beta24");
  // Hosts before beta33 never ask RequiredVersion: InitializePlugin refuses them.
  for (uint32_t version : {0u, 2001400u, 2002300u, 2002399u}) {
    checks.Check(!m.initialize(version), "InitializePlugin(" + std::to_string(version) + ") is false");
  }
  for (uint32_t version : {2002400u, 2002401u, 2004700u, 2010500u, 0xFFFFFFFFu}) {
    checks.Check(m.initialize(version), "InitializePlugin(" + std::to_string(version) + ") is true");
  }
}

// The table and its item at the host's offsets, not through our declarations.
void CheckTable(FILTER_PLUGIN_TABLE* table) {
  checks.Section("plug-in table");
  checks.Equal(At<int32_t>(table, 0), 9, "flag @0 is VIDEO | FILTER");
  checks.Equal(At<uint32_t>(table, 4), 0u, "padding @4 is zero");
  checks.Check(SameWide(At<const wchar_t*>(table, 8), L"Quenlor"), "name @8 is L\"Quenlor\"");
  checks.Check(At<const void*>(table, 16) == nullptr, "label @16 is null (the host's default category)");
  checks.Check(SameWide(At<const wchar_t*>(table, 24), L"Quenlor " QUENLOR_VERSION),
               "information @24 is L\"Quenlor " QUENLOR_VERSION "\"");
  checks.Check(At<const void*>(table, 40) != nullptr, "func_proc_video @40 is set");
  checks.Check(At<const void*>(table, 48) == nullptr, "func_proc_audio @48 is null");
  checks.Check(At<const void*>(table, 56) == nullptr && At<const void*>(table, 64) == nullptr,
               "func_create @56 and func_destroy @64 are null");
  auto* const* items = At<void* const*>(table, 32);
  if (!checks.Check(items && items[0] && !items[1], "items @32: one item, then null")) return;
  const void* item = items[0];
  checks.Check(SameWide(At<const wchar_t*>(item, 0), L"track"), "item type @0 is L\"track\" (the 48-byte form)");
  const wchar_t* name = At<const wchar_t*>(item, 8);
  checks.Check(name && name[0] == 0x88DC && name[1] == 0x6B63 && name[2] == 0x89D2 && name[3] == 0,
               "item name @8 is L\"補正角\"");
  checks.Equal(At<uint64_t>(item, 16), Bits(0.0), "value @16 is +0.0 (the default)");
  checks.Equal(At<uint64_t>(item, 24), Bits(-200.0), "minimum @24 is -200.0");
  checks.Equal(At<uint64_t>(item, 32), Bits(200.0), "maximum @32 is 200.0");
  checks.Equal(At<uint64_t>(item, 40), Bits(0.1), "step @40 is 0.1");
  checks.Check(Writable(table) && Writable(item) && Writable(name) && Writable(At<const void*>(table, 8)) &&
                   Writable(At<const void*>(table, 24)) && Writable(At<const void*>(item, 0)) && Writable(items),
               "the table, its strings and the item are writable");
}

// What the module owns: the table's bytes and everything it points to, but
// the item's value, which is the host's to write.
std::vector<uint8_t> ModuleBytes(FILTER_PLUGIN_TABLE* table) {
  std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(table), reinterpret_cast<uint8_t*>(table) + 72);
  auto add_wide = [&](const wchar_t* s) {
    if (s)
      bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(s),
                   reinterpret_cast<const uint8_t*>(s + std::wcslen(s)));
  };
  add_wide(table->name);
  add_wide(table->information);
  auto* item = static_cast<uint8_t*>(table->items[0]);
  bytes.insert(bytes.end(), item, item + 16);
  bytes.insert(bytes.end(), item + 24, item + 48);
  add_wide(static_cast<FILTER_ITEM_TRACK*>(table->items[0])->type);
  add_wide(static_cast<FILTER_ITEM_TRACK*>(table->items[0])->name);
  return bytes;
}

// Item values and the tags they mean: tenths, halves away from zero, clamped;
// NaN is 0.
struct ValueCase {
  double value;
  int16_t tag;
};
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const ValueCase kValues[] = {
    {0.0, 0},       {12.5, 125},      {0.05, 1},     {-0.05, -1},      {-12.5, -125},   {0.04, 0},
    {0.06, 1},      {-0.06, -1},      {12.34, 123},  {12.36, 124},     {-200.0, -2000}, {200.0, 2000},
    {0.1, 1},       {-0.1, -1},       {0.15, 2},     {-0.15, -2},      {33.3, 333},     {-45.3, -453},
    {200.04, 2000}, {-200.04, -2000}, {1e9, 2000},   {-kInf, -2000},   {kInf, 2000},    {kNaN, 0},
    {-0.0, 0},      {1e-300, 0},      {179.9, 1799}, {-123.45, -1235}, {60.0, 600},     {12.5, 125},
};

struct FrameCase {
  int width, height, palette;
};
const FrameCase kFrames[] = {
    {1, 1, 0},
    {3, 5, 0},
    {17, 1, 0},
    {1, 17, 0},
    {333, 201, 0},
    {641, 3, 0},
    {1920, 1080, 4096},
    {16384, 1, 0},
    {1, 16384, 0},
    // Big enough for the module's threads: odd sides, fewer rows than
    // threads, one column, and one row (which is never split).
    {2001, 1001, 5000},
    {100003, 3, 7000},
    {1, 300000, 5000},
    {300000, 1, 5000},
};

// This process's threads, counted by the system.
int ThreadCount() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    count += entry.th32OwnerProcessID == GetCurrentProcessId();
  }
  CloseHandle(snapshot);
  return count;
}

// Polls done until it holds, for at most two seconds; whether it held.
bool WaitUntil(const std::function<bool()>& done) {
  const double until = SecondsNow() + 2.0;
  while (!done()) {
    if (SecondsNow() > until) return false;
    Sleep(1);
  }
  return true;
}

int LogicalProcessors() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return static_cast<int>(info.dwNumberOfProcessors);
}

void CheckOneCall(HostCall& call, FILTER_PLUGIN_TABLE* table, const std::vector<uint8_t>& input, int w, int h,
                  const ValueCase& v, const std::string& what) {
  HostObject o(w, h, input);
  const bool result = call.Run(table, o, v.value);
  checks.Check(result, what + ": func_proc_video returns true");
  checks.Check(o.get_calls == 1 && o.set_calls == 1 && o.set_width == w && o.set_height == h && o.texture_calls == 0,
               what + ": get_image_data once, set_image_data once at " + std::to_string(w) + "x" + std::to_string(h) +
                   " (got " + std::to_string(o.get_calls) + ", " + std::to_string(o.set_calls) + " at " +
                   std::to_string(o.set_width) + "x" + std::to_string(o.set_height) + ")");
  const std::vector<uint8_t> want = DefinedFrame(input, v.tag);
  const std::string wrong = Describe(o.image, want);
  checks.Check(wrong.empty(), what + ": every byte equals the definition at tag " + std::to_string(v.tag) + wrong);
}

// Settings change call by call, over frames of every size: the memo must keep
// each setting's colours apart.
void CheckFrames(FILTER_PLUGIN_TABLE* table) {
  checks.Section("frames, settings interleaved call by call");
  std::vector<std::vector<uint8_t>> inputs;
  for (const FrameCase& f : kFrames) inputs.push_back(RandomFrame(f.width, f.height, inputs.size() + 1, f.palette));
  HostCall call;
  const std::size_t values = std::size(kValues), frames = std::size(kFrames);
  // Every value meets every frame once, each call at another value than the
  // one before.
  for (std::size_t k = 0; k < values * frames; ++k) {
    const ValueCase& v = kValues[k % values];
    const std::size_t f = (k / values + k) % frames;
    char what[96];
    std::snprintf(what, sizeof what, "call %zu, %dx%d at %.17g", k, kFrames[f].width, kFrames[f].height, v.value);
    CheckOneCall(call, table, inputs[f], kFrames[f].width, kFrames[f].height, v, what);
  }
}

void CheckEmptyObjects(FILTER_PLUGIN_TABLE* table) {
  checks.Section("objects of width or height 0");
  HostCall call;
  for (auto [w, h] : {std::pair{0, 0}, std::pair{0, 7}, std::pair{7, 0}}) {
    HostObject o(w, h, {});
    const std::string what = std::to_string(w) + "x" + std::to_string(h);
    checks.Check(call.Run(table, o, 12.5), what + ": func_proc_video returns true");
    checks.Check(o.get_calls == 0 && o.set_calls == 0 && o.texture_calls == 0, what + ": nothing read or written");
  }
}

// Two threads inside func_proc_video at once, at different settings. The
// value a call means is the one the host wrote before it, and the plug-in
// reads it first: so the second thread writes its own only once the first
// call has reached get_image_data, and the first waits there until the second
// has too. From there both corrections run together, round after round: big
// frames that overlap all along, and small ones whose settings are taken at
// nearly the same instant.
void CheckTwoThreads(FILTER_PLUGIN_TABLE* table) {
  checks.Section("one module, two threads at once");
  struct Round {
    int width, height, palette, rounds;
  };
  for (const Round& shape : {Round{960, 540, 6000, 4}, Round{3840, 2160, 9000, 2}, Round{1, 1, 0, 100000}}) {
    const int w = shape.width, h = shape.height;
    struct Side {
      ValueCase v;
      std::vector<uint8_t> input, want;
      int wrong = 0, bad_calls = 0;
      std::string first;
    };
    auto side = [&](ValueCase v, uint64_t seed) {
      Side made;
      made.v = v;
      made.input = RandomFrame(w, h, seed, shape.palette);
      made.want = DefinedFrame(made.input, v.tag);
      return made;
    };
    Side a = side({12.5, 125}, 101), b = side({-45.3, -453}, 202);
    std::atomic<int> a_inside{-1}, b_inside{-1};  // the round whose call has reached get_image_data
    auto wait_for = [](const std::atomic<int>& inside, int round) {
      // Spinning, so that both calls leave get_image_data at nearly the same
      // instant; yielding now and then, for a machine with fewer free cores.
      for (int spins = 1; inside.load() != round; ++spins) {
        if (spins % 256 == 0) std::this_thread::yield();
      }
    };
    auto run = [&](Side& side, std::atomic<int>& mine, const std::atomic<int>* first_wait,
                   const std::atomic<int>* inside_wait) {
      HostCall call;
      for (int r = 0; r < shape.rounds; ++r) {
        if (first_wait) wait_for(*first_wait, r);
        HostObject o(w, h, side.input);
        o.inside_get = [&] {
          mine.store(r);
          if (inside_wait) wait_for(*inside_wait, r);
        };
        if (!call.Run(table, o, side.v.value) || o.set_calls != 1) ++side.bad_calls;
        if (o.image != side.want && side.wrong++ == 0) side.first = Describe(o.image, side.want);
      }
    };
    std::thread ta(run, std::ref(a), std::ref(a_inside), nullptr, &b_inside);
    std::thread tb(run, std::ref(b), std::ref(b_inside), &a_inside, nullptr);
    ta.join();
    tb.join();
    const std::string what = std::to_string(shape.rounds) + " rounds of " + std::to_string(w) + "x" + std::to_string(h);
    checks.Check(a.bad_calls == 0 && b.bad_calls == 0, what + ": every call true, writing its object once");
    checks.Check(a.wrong == 0, what + ": the first thread's frames equal the definition at tag 125 (" +
                                   std::to_string(a.wrong) + " differ" + a.first + ")");
    checks.Check(b.wrong == 0, what + ": the second thread's frames equal the definition at tag -453 (" +
                                   std::to_string(b.wrong) + " differ" + b.first + ")");
  }
}

long long Mib(long long bytes) { return bytes / (1 << 20); }

// UninitializePlugin gives back what the frames took; a second
// InitializePlugin's first frame takes no more than its own frame's block;
// committed memory comes back to where it was.
void CheckLifetime(const Module& m, FILTER_PLUGIN_TABLE* table, std::size_t before_first_frame,
                   int threads_before_first_frame) {
  checks.Section("memory, threads and a second start");
  // The module's threads leave when idle: a big frame just before they are counted.
  HostCall big_call;
  const std::vector<uint8_t> big = RandomFrame(1024, 512, 76, 3000);
  CheckOneCall(big_call, table, big, 1024, 512, {12.5, 125}, "1024x512 before the threads are counted");
  const int pool = ThreadCount() - threads_before_first_frame;
  checks.Check(pool >= (LogicalProcessors() > 1 ? 1 : 0) && pool <= LogicalProcessors() - 1,
               "big frames started threads of the module's own, fewer than the " + std::to_string(LogicalProcessors()) +
                   " logical processors (" + std::to_string(pool) + ")");
  const std::size_t with_frames = CommittedPrivateBytes();
  m.uninitialize();
  const std::size_t after = CommittedPrivateBytes();
  const long long released = static_cast<long long>(with_frames) - static_cast<long long>(after);
  const long long left = static_cast<long long>(after) - static_cast<long long>(before_first_frame);
  std::printf(
      "   committed: %lld MiB before the first frame, +%lld MiB after the frames, %lld MiB given back by "
      "UninitializePlugin\n",
      Mib(static_cast<long long>(before_first_frame)),
      Mib(static_cast<long long>(with_frames) - static_cast<long long>(before_first_frame)), Mib(released));
  checks.Check(left < (8ll << 20), "and leaves committed memory within 8 MiB of where it was before the first frame (" +
                                       std::to_string(left) + " bytes more)");
  checks.Check(
      ThreadCount() <= threads_before_first_frame,
      "and joins the module's threads (" + std::to_string(ThreadCount() - threads_before_first_frame) + " left)");

  checks.Check(m.initialize(2010500), "a second InitializePlugin is true");
  checks.Check(m.get_table() == table, "GetFilterPluginTable gives the same table");
  HostCall call;
  const std::vector<uint8_t> input = RandomFrame(257, 129, 77);
  HostObject o(257, 129, input);
  const std::size_t restarted = CommittedPrivateBytes();
  call.Run(table, o, -0.05);
  const long long made = static_cast<long long>(CommittedPrivateBytes()) - static_cast<long long>(restarted);
  checks.Check(made < 257 * 129 * 4 + (1ll << 20),
               "the first frame after it takes no more than its frame's block and "
               "1 MiB (" +
                   std::to_string(made) + " bytes)");
  checks.Check(Describe(o.image, DefinedFrame(input, -1)).empty(), "and equals the definition");
  CheckOneCall(call, table, input, 257, 129, {-0.05, -1}, "the same frame again (warm)");
  m.uninitialize();
  const long long kept = static_cast<long long>(CommittedPrivateBytes()) - static_cast<long long>(restarted);
  checks.Check(kept < (1ll << 20),
               "and UninitializePlugin gives it back again (" + std::to_string(kept) + " bytes kept)");

  // A process held to one processor: the module starts no thread and the
  // frame is the same.
  DWORD_PTR process_mask = 0, system_mask = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) &&
      SetProcessAffinityMask(GetCurrentProcess(), process_mask & (~process_mask + 1))) {
    m.initialize(2010500);
    const int threads = ThreadCount();
    const std::vector<uint8_t> big = RandomFrame(1024, 1024, 78, 3000);
    CheckOneCall(call, table, big, 1024, 1024, {33.3, 333}, "1024x1024 on one processor");
    checks.Check(ThreadCount() == threads, "on one processor no thread is started");
    m.uninitialize();
    SetProcessAffinityMask(GetCurrentProcess(), process_mask);
  }
}

// UninitializePlugin while a frame is inside get_image_data, and calls after
// it: they are corrected, but nothing they make outlives them.
void CheckCallsAfterUninitialize(const Module& m, FILTER_PLUGIN_TABLE* table) {
  checks.Section("calls after UninitializePlugin");
  const std::vector<uint8_t> input = RandomFrame(257, 129, 78);
  const std::vector<uint8_t> want = DefinedFrame(input, 125);
  HostCall call;
  m.initialize(2010500);
  HostObject warm(257, 129, input);
  call.Run(table, warm, 12.5);
  std::size_t released = 0;
  HostObject overlapping(257, 129, input);
  overlapping.inside_get = [&] {
    m.uninitialize();
    released = CommittedPrivateBytes();
  };
  call.Run(table, overlapping, 12.5);
  long long kept = static_cast<long long>(CommittedPrivateBytes()) - static_cast<long long>(released);
  checks.Check(overlapping.image == want, "a frame inside get_image_data during UninitializePlugin is corrected");
  checks.Check(kept < (1ll << 20), "and keeps nothing (" + std::to_string(kept) + " bytes kept)");
  HostObject after(257, 129, input);
  call.Run(table, after, 12.5);
  kept = static_cast<long long>(CommittedPrivateBytes()) - static_cast<long long>(released);
  checks.Check(after.image == want, "a frame after UninitializePlugin is corrected");
  checks.Check(kept < (1ll << 20), "and keeps nothing (" + std::to_string(kept) + " bytes kept)");
  // Nor may a big one start threads that nothing would join.
  const int threads = ThreadCount();
  const std::vector<uint8_t> big = RandomFrame(1024, 1024, 79, 3000);
  HostObject big_after(1024, 1024, big);
  call.Run(table, big_after, 12.5);
  checks.Check(big_after.image == DefinedFrame(big, 125), "a 1024x1024 frame after UninitializePlugin is corrected");
  checks.Check(ThreadCount() == threads, "and starts no thread");
}

// The heap refuses the module's allocations from the k-th of a frame on, for
// every k the frame reaches: the frame is left as it was (or corrected), the
// host lives on, and once memory is back the next frame is corrected. A big
// frame's refusals reach the start of the module's threads, and a frame after
// they started, or after they left idle, their waking and starting again.
void CheckExhaustedHeap(const char* path) {
  checks.Section("an exhausted heap");
  struct HeapCase {
    const char* name;
    int width, height, palette;
    int frames_before;  // unrefused, before the refused one
    bool rest;          // then waits for the module's threads to leave
  };
  const HeapCase cases[] = {
      {"the first frame", 257, 129, 0, 0, false},
      {"the first big frame", 1024, 512, 3000, 0, false},
      {"a big frame after the threads started", 1024, 512, 3000, 1, false},
      {"a big frame after the threads left idle", 1024, 512, 3000, 1, true},
  };
  for (const HeapCase& c : cases) {
    const int w = c.width, h = c.height;
    const std::vector<uint8_t> input = RandomFrame(w, h, 91, c.palette);
    const std::vector<uint8_t> want = DefinedFrame(input, 125);
    long frame_calls = 0;
    // k = 0 refuses nothing and counts the frame's allocations.
    for (long k = 0; k <= frame_calls + 1; ++k) {
      const RefusedHeapModule copy(path, "quenlor-heap-test.auf2");
      Module m;
      if (!checks.Check(copy.handle() && FindExports(copy.handle(), path, &m), "a fresh copy of the module loads"))
        return;
      m.initialize(2010500);
      FILTER_PLUGIN_TABLE* table = m.get_table();
      HostCall call;
      const int threads = ThreadCount();
      for (int f = 0; f < c.frames_before; ++f) {
        HostObject before(w, h, input);
        call.Run(table, before, 12.5);
      }
      if (c.rest) WaitUntil([&] { return ThreadCount() <= threads; });
      HostObject refused(w, h, input);
      RefusedHeapModule::RefuseFrom(k);
      const bool result = call.Run(table, refused, 12.5);
      if (k == 0) frame_calls = RefusedHeapModule::Calls();
      RefusedHeapModule::RefuseFrom(0);
      const std::string what =
          std::string(c.name) + ", " +
          (k == 0 ? std::string("nothing refused") : "refused from allocation " + std::to_string(k));
      checks.Check(result && refused.set_calls <= 1 && (refused.image == input || refused.image == want),
                   what + ": func_proc_video returns true, the frame as it was or corrected");
      HostObject again(w, h, input);
      call.Run(table, again, 12.5);
      checks.Check(again.image == want, what + ": with memory back the next frame is corrected");
      m.uninitialize();
    }
    std::printf("   %s: %ld allocations\n", c.name, frame_calls);
  }
}

// Hosts unload plug-ins and load them again each time users rescan them: a
// load, a frame and an unload give back all the module took.
void CheckLoadCycles(const char* path) {
  checks.Section("loading and unloading");
  const std::vector<uint8_t> input = RandomFrame(64, 64, 93);
  auto cycle = [&] {
    const RefusedHeapModule copy(path, "quenlor-cycle-test.auf2");
    Module m;
    if (!copy.handle() || !FindExports(copy.handle(), path, &m)) return false;
    m.initialize(2010500);
    HostCall call;
    HostObject o(64, 64, input);
    call.Run(m.get_table(), o, 12.5);
    m.uninitialize();
    return true;
  };
  checks.Check(cycle(), "a copy of the module loads");  // the first one's system and heap structures stay
  const std::size_t before = CommittedPrivateBytes();
  constexpr int kCycles = 100;
  for (int k = 0; k < kCycles; ++k) cycle();
  const long long grown = static_cast<long long>(CommittedPrivateBytes()) - static_cast<long long>(before);
  std::printf("   %d cycles: %lld KiB more committed\n", kCycles, grown / 1024);
  checks.Check(grown < (1ll << 20), std::to_string(kCycles) + " cycles leave committed memory within 1 MiB (" +
                                        std::to_string(grown) + " bytes more)");
}

// The module's writable sections, where its locks and condition variables are.
std::vector<std::pair<uintptr_t, uintptr_t>> WritableSections(HMODULE module) {
  const auto base = reinterpret_cast<uintptr_t>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
  std::vector<std::pair<uintptr_t, uintptr_t>> ranges;
  for (int k = 0; k < nt->FileHeader.NumberOfSections; ++k, ++section) {
    if (section->Characteristics & IMAGE_SCN_MEM_WRITE) {
      const uintptr_t start = base + section->VirtualAddress;
      ranges.emplace_back(start, start + section->Misc.VirtualSize);
    }
  }
  return ranges;
}

// A host may unload the module with FreeLibrary and no UninitializePlugin
// (the interface does not require it), and load it again, mapped at the same
// base. Each cycle's frames start the module's threads: once the image is
// gone none of them may be left, nor any of what they took, and none may
// wake into the next copy. The image goes a short while after the frames:
// every cycle waits for that, so that each load is a new copy.
void CheckUnloadWithoutUninitialize(const char* path) {
  checks.Section("unloading without UninitializePlugin");
  char folder[MAX_PATH];
  const DWORD n = GetTempPathA(MAX_PATH, folder);
  const std::string copy = std::string(n > 0 && n < MAX_PATH ? folder : "") + "quenlor-unload-test.auf2";
  if (!checks.Check(CopyFileA(path, copy.c_str(), FALSE), "a copy of the module is made")) return;
  const int w = 1024, h = 512;  // big enough for the module's threads
  const std::vector<uint8_t> input = RandomFrame(w, h, 95, 3000);
  const std::vector<uint8_t> want = DefinedFrame(input, 125);
  struct Tally {
    int cycles = 0, wrong = 0, kept_loaded = 0, same_base = 0;
    HMODULE first_base = nullptr;
    double unload_seconds = 0;
  } tally;
  // One cycle; the writable sections of the copy it loaded, empty when it did not load.
  auto cycle = [&] {
    Module m;
    HMODULE handle = LoadLibraryA(copy.c_str());
    if (!handle || !FindExports(handle, copy.c_str(), &m)) return std::vector<std::pair<uintptr_t, uintptr_t>>{};
    if (!tally.first_base) tally.first_base = handle;
    tally.same_base += handle == tally.first_base;
    m.initialize(2010500);
    HostCall call;
    for (int f = 0; f < 3; ++f) {
      HostObject o(w, h, input);
      call.Run(m.get_table(), o, 12.5);
      tally.wrong += o.image != want;
    }
    auto sections = WritableSections(handle);
    FreeLibrary(handle);
    const double freed = SecondsNow();
    tally.kept_loaded += !WaitUntil([&] { return GetModuleHandleA(copy.c_str()) == nullptr; });
    tally.unload_seconds += SecondsNow() - freed;
    ++tally.cycles;
    return sections;
  };
  // The first cycle's system and heap structures stay.
  const int threads = ThreadCount();
  if (!checks.Check(!cycle().empty(), "the copy loads")) return;
  WaitUntil([&] { return ThreadCount() <= threads; });
  const std::size_t before = CommittedPrivateBytes();
  constexpr int kCycles = 100;
  for (int k = 0; k < kCycles; ++k) cycle();
  WaitUntil([&] { return ThreadCount() <= threads; });
  const int left = ThreadCount() - threads;
  const long long grown = static_cast<long long>(CommittedPrivateBytes()) - static_cast<long long>(before);
  std::printf(
      "   %d cycles: %d more threads, %lld KiB more committed; %d at the first cycle's base; "
      "the image gone %.1f ms after FreeLibrary on average\n",
      kCycles, left, grown / 1024, tally.same_base, tally.unload_seconds / tally.cycles * 1e3);
  checks.Equal(tally.wrong, 0, std::to_string(kCycles) + " cycles: frames that differ from the definition");
  checks.Equal(tally.kept_loaded, 0, "cycles whose image was still loaded 2 s after FreeLibrary");
  checks.Check(left <= 0, "and leave no thread (" + std::to_string(left) + " more)");
  checks.Check(grown < (1ll << 20),
               "and leave committed memory within 1 MiB (" + std::to_string(grown) + " bytes more)");

  // A thread asleep in an unloaded image wakes into whatever is mapped there:
  // Wine's condition variables wait on their own address, so waking every
  // word of the image's writable sections wakes any that is left.
  using WakeFn = void(WINAPI*)(void*);
  const auto wake = reinterpret_cast<WakeFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernelbase.dll"), "WakeByAddressAll")));
  if (checks.Check(wake != nullptr, "kernelbase has WakeByAddressAll")) {
    const auto sections = cycle();
    const int threads_before_wake = ThreadCount();
    for (const auto& [start, end] : sections) {
      for (uintptr_t address = start; address < end; address += 4) wake(reinterpret_cast<void*>(address));
    }
    Sleep(100);  // for a thread so woken to run
    checks.Check(ThreadCount() <= threads, "waking the unloaded image's every word finds none of its threads (" +
                                               std::to_string(threads_before_wake - threads) + " were left)");
  }
  DeleteFileA(copy.c_str());
}

// A host that rescans its plug-ins thousands of times in one session: each
// load, a frame and an unload give back the process's TLS and FLS indices,
// handles and heap blocks; and so does a DLL of the plug-in's runtime that
// throws on the loading thread and on a thread that ends while it is loaded.
DWORD WINAPI ThrowOnItsOwnThread(void* throw_and_catch) {
  return reinterpret_cast<int (*)(int)>(throw_and_catch)(4) == 4 ? 0 : 1;
}

void CheckSlotsOverLoadCycles(const char* path) {
  checks.Section("loading and unloading, the process's slots");
  const std::vector<uint8_t> input = RandomFrame(64, 64, 94);
  auto frame = [&](HMODULE module, int) {
    Module m;
    if (!FindExports(module, path, &m) || !m.initialize(2010500)) return false;
    HostCall call;
    HostObject o(64, 64, input);
    const bool ran = call.Run(m.get_table(), o, 12.5);
    m.uninitialize();
    return ran;
  };
  const LoadCycles plugin = RunLoadCycles(path, "quenlor-slots-test.auf2", 2000, 250, frame);
  std::printf("   Quenlor.auf2, %d cycles in %.1f s\n", plugin.cycles, plugin.seconds);
  checks.Check(plugin.loaded, "every copy loads and corrects its frame");
  checks.Check(plugin.cycles == 2000 && plugin.kept.empty(),
               "2000 cycles keep no TLS index, FLS index, handle or heap block" +
                   (plugin.kept.empty() ? "" : ": " + plugin.kept));

  auto throws = [](HMODULE module, int) {
    void* throw_and_catch = reinterpret_cast<void*>(GetProcAddress(module, "ThrowAndCatch"));
    if (throw_and_catch == nullptr || reinterpret_cast<int (*)(int)>(throw_and_catch)(5) != 5) return false;
    HANDLE thread = CreateThread(nullptr, 0, ThrowOnItsOwnThread, throw_and_catch, 0, nullptr);
    DWORD status = 1;
    if (thread == nullptr || WaitForSingleObject(thread, INFINITE) != WAIT_OBJECT_0 ||
        !GetExitCodeThread(thread, &status)) {
      status = 1;
    }
    if (thread != nullptr) CloseHandle(thread);
    return status == 0;
  };
  const LoadCycles probe =
      RunLoadCycles(BesideThisProgram("runtime_probe.dll").c_str(), "quenlor-runtime-probe.dll", 500, 250, throws);
  std::printf("   the runtime's exceptions, %d cycles in %.1f s\n", probe.cycles, probe.seconds);
  checks.Check(probe.loaded, "every exception is caught as thrown, on both threads");
  checks.Check(
      probe.cycles == 500 && probe.kept.empty(),
      "500 cycles keep no TLS index, FLS index, handle or heap block" + (probe.kept.empty() ? "" : ": " + probe.kept));
}

// The host's thread left in another floating-point state by its own code, at
// every CPU level: the same bytes as in the normal state, on the calling
// thread and the module's own, and the thread given its state back.
void CheckCallersFloatState(const char* path) {
  checks.Section("the caller's floating-point state");
  const char* forced = std::getenv("QUENLOR_CPU");
  const std::string forced_level = forced ? forced : "";
  const int w = 1920, h = 1080;  // split over the module's threads
  const std::vector<uint8_t> input = RandomFrame(w, h, 95);
  for (const CpuLevel level : CpuLevels()) {
    // The module reads QUENLOR_CPU when it makes its correction: a fresh copy for each level.
    _putenv((std::string("QUENLOR_CPU=") + CpuLevelName(level)).c_str());
    const RefusedHeapModule copy(path, "quenlor-float-test.auf2");
    Module m;
    if (!checks.Check(copy.handle() && FindExports(copy.handle(), path, &m), "a fresh copy of the module loads")) break;
    m.initialize(2010500);
    FILTER_PLUGIN_TABLE* table = m.get_table();
    HostCall call;
    for (const double value : {12.5, -199.9}) {
      HostObject normal(w, h, input);
      call.Run(table, normal, value);
      for (const CallerFloatState& state : kCallerFloatStates) {
        const std::string what = std::string(CpuLevelName(level)) + " at " + std::to_string(value) + ", " + state.name;
        HostObject o(w, h, input);
        bool kept = false;
        {
          InCallerFloatState caller(state);
          call.Run(table, o, value);
          kept = caller.Kept();
        }
        checks.Check(o.image == normal.image, what + ": the same bytes as in the normal state");
        checks.Check(kept, what + ": the thread's state given back");
      }
    }
    m.uninitialize();
  }
  _putenv(("QUENLOR_CPU=" + forced_level).c_str());
}

int RunChecks(const Module& m, const char* path) {
  WatchGuardPages();
  CheckVersionGate(m);
  FILTER_PLUGIN_TABLE* table = m.get_table();
  checks.Check(table != nullptr && m.get_table() == table, "GetFilterPluginTable gives the same table on every call");
  if (!table) return checks.Finish();
  CheckTable(table);
  const std::vector<uint8_t> owned = ModuleBytes(table);
  const std::size_t before_first_frame = CommittedPrivateBytes();
  const int threads_before_first_frame = ThreadCount();
  CheckEmptyObjects(table);
  CheckFrames(table);
  CheckTwoThreads(table);
  CheckLifetime(m, table, before_first_frame, threads_before_first_frame);
  CheckCallsAfterUninitialize(m, table);
  CheckExhaustedHeap(path);
  CheckLoadCycles(path);
  CheckUnloadWithoutUninitialize(path);
  CheckSlotsOverLoadCycles(path);
  CheckCallersFloatState(path);
  checks.Section("table after the calls");
  checks.Check(ModuleBytes(table) == owned, "no call changed the table, its strings or the item but its value");
  return checks.Finish();
}

int Show(const Module& m) {
  std::printf("RequiredVersion: %u (2.00beta24); InitializePlugin(2010500): %s\n", m.required_version(),
              m.initialize(2010500) ? "true" : "false");
  FILTER_PLUGIN_TABLE* table = m.get_table();
  std::printf("table: \"%s\", information \"%s\", flag %d (VIDEO | FILTER), label %s\n", Utf8(table->name).c_str(),
              Utf8(table->information).c_str(), table->flag,
              table->label ? Utf8(table->label).c_str() : "null (default)");
  for (void** item = table->items; *item; ++item) {
    const auto* track = static_cast<const FILTER_ITEM_TRACK*>(*item);
    std::printf("  item \"%s\" (%s): %.1f .. %.1f, step %.1f, default %.1f\n", Utf8(track->name).c_str(),
                Utf8(track->type).c_str(), track->s, track->e, track->step, track->value);
  }
  m.uninitialize();
  return 0;
}

bool ReadFile(const char* path, std::vector<uint8_t>* data) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  const std::size_t want = data->size();
  const bool ok = std::fread(data->data(), 1, want, f) == want && std::fgetc(f) == EOF;
  std::fclose(f);
  return ok;
}

int Correct(const Module& m, int w, int h, const char* in_path, const char* out_path, int count, char** values) {
  std::vector<uint8_t> input(static_cast<std::size_t>(w) * h * 4);
  if (!ReadFile(in_path, &input)) {
    std::fprintf(stderr, "aviutl2_test_host: %s is not one raw RGBA frame of %dx%d\n", in_path, w, h);
    return 1;
  }
  FILE* out = std::fopen(out_path, "wb");
  if (!out) {
    std::fprintf(stderr, "aviutl2_test_host: cannot write %s\n", out_path);
    return 1;
  }
  m.initialize(2010500);
  FILTER_PLUGIN_TABLE* table = m.get_table();
  HostCall call;
  int status = 0;
  for (int k = 0; k < count; ++k) {
    const double value = std::strtod(values[k], nullptr);
    HostObject o(w, h, input);
    call.Run(table, o, value);
    // The definition at the tag the value means: tenths, halves away from zero.
    const auto tag = static_cast<int16_t>(std::clamp(std::round(value * 10.0), -2000.0, 2000.0));
    const std::string wrong = Describe(o.image, DefinedFrame(input, tag));
    std::printf("%s: %dx%d at %s (tag %d) through func_proc_video: %s%s\n", in_path, w, h, values[k], tag,
                wrong.empty() ? "every byte equals the definition" : "DIFFERS from the definition", wrong.c_str());
    if (!wrong.empty()) status = 1;
    std::fwrite(o.image.data(), 1, o.image.size(), out);
  }
  m.uninitialize();
  return std::fclose(out) == 0 ? status : 1;
}

int Noise(int w, int h, uint64_t seed, const char* out_path) {
  const std::vector<uint8_t> frame = RandomFrame(w, h, seed);
  FILE* out = std::fopen(out_path, "wb");
  if (!out || std::fwrite(frame.data(), 1, frame.size(), out) != frame.size() || std::fclose(out) != 0) {
    std::fprintf(stderr, "aviutl2_test_host: cannot write %s\n", out_path);
    return 1;
  }
  return 0;
}

// A filter that only copies the image out and back, as the host's two copies
// of every CPU filter call: the floor.
std::vector<uint8_t> g_floor_buffer;
bool CopyOnly(FILTER_PROC_VIDEO* video) {
  const std::size_t bytes = static_cast<std::size_t>(video->object->width) * video->object->height * 4;
  g_floor_buffer.resize(bytes);
  auto* pixels = reinterpret_cast<PIXEL_RGBA*>(g_floor_buffer.data());
  video->get_image_data(pixels);
  video->set_image_data(pixels, video->object->width, video->object->height);
  return true;
}

bool CopyThroughFreshBlock(FILTER_PROC_VIDEO* video) {
  std::unique_ptr<uint8_t[]> block(
      new uint8_t[static_cast<std::size_t>(video->object->width) * video->object->height * 4]);
  auto* pixels = reinterpret_cast<PIXEL_RGBA*>(block.get());
  video->get_image_data(pixels);
  video->set_image_data(pixels, video->object->width, video->object->height);
  return true;
}

// One raw RGBA frame of w x h from path; says why not on standard error.
bool ReadFrame(const char* path, int w, int h, std::vector<uint8_t>* frame) {
  frame->resize(static_cast<std::size_t>(w) * h * 4);
  if (ReadFile(path, frame)) return true;
  std::fprintf(stderr, "aviutl2_test_host: %s is not one raw RGBA frame of %dx%d\n", path, w, h);
  return false;
}

DWORD_PTR ProcessorsOfProcess() {
  DWORD_PTR process = 0, system = 0;
  GetProcessAffinityMask(GetCurrentProcess(), &process, &system);
  return process;
}

// Holds the process to its first `count` processors; 0 gives back all of them.
void UseProcessors(DWORD_PTR all, int count) {
  DWORD_PTR mask = 0;
  for (int bit = 0, taken = 0; bit < 64 && (count == 0 || taken < count); ++bit) {
    if (all & (DWORD_PTR{1} << bit)) {
      mask |= DWORD_PTR{1} << bit;
      ++taken;
    }
  }
  SetProcessAffinityMask(GetCurrentProcess(), mask);
}

// Repetition r of every case runs before r + 1 of any; the fastest counts. On
// one processor, so that the module's pool stays unstarted: the layer's own
// speed on one thread.
int Bench(const Module& m, int w, int h, const char* frame_path, int reps) {
  std::vector<uint8_t> input;
  if (!ReadFrame(frame_path, w, h, &input)) return 1;
  UseProcessors(ProcessorsOfProcess(), 1);
  m.initialize(2010500);
  FILTER_PLUGIN_TABLE* table = m.get_table();
  FILTER_PLUGIN_TABLE copy_only = *table;
  copy_only.func_proc_video = CopyOnly;
  HostCall call;
  HostObject o(w, h, input);
  double floor = 1e9, warm = 1e9, new_setting = 1e9, first = 0;
  auto timed = [&](FILTER_PLUGIN_TABLE* t, double value) {
    o.image = input;  // the same frame every time, outside the timing
    const double start = SecondsNow();
    call.Run(t, o, value);
    return SecondsNow() - start;
  };
  first = timed(table, 12.5);
  // For where the time goes: the two copies through a fresh block each call,
  // the RGBA layer's own frame in this process, and one memcpy of the frame.
  double fresh_copy = 1e9, layer = 1e9, one_copy = 1e9;
  std::vector<uint8_t> copied(input.size());
  FILTER_PLUGIN_TABLE fresh_only = *table;
  fresh_only.func_proc_video = CopyThroughFreshBlock;
  RgbaCorrection own(FastestCpuLevel());
  own.SetTag(125);
  std::vector<uint8_t> work = input;
  own.CorrectFrame(work.data(), work.data(), w, h);
  for (int r = 0; r < reps; ++r) {
    fresh_copy = std::min(fresh_copy, timed(&fresh_only, 12.5));
    work = input;
    const double s0 = SecondsNow();
    own.CorrectFrame(work.data(), work.data(), w, h);
    layer = std::min(layer, SecondsNow() - s0);
    const double c0 = SecondsNow();
    std::memcpy(copied.data(), input.data(), input.size());
    one_copy = std::min(one_copy, SecondsNow() - c0);
    floor = std::min(floor, timed(&copy_only, 12.5));
    timed(table, 12.5);  // a setting met again is warm only if it was the last one
    warm = std::min(warm, timed(table, 12.5));
    // Each repetition another setting never met before.
    new_setting = std::min(new_setting, timed(table, -100.0 + r * 0.7));
  }
  m.uninitialize();
  std::printf("frame %dx%d from %s, fastest of %d\n", w, h, frame_path, reps);
  std::printf("floor_ms %.3f\nwarm_ms %.3f\nnew_setting_ms %.3f\nfirst_frame_ms %.3f\n", floor * 1e3, warm * 1e3,
              new_setting * 1e3, first * 1e3);
  std::printf("fresh_block_copies_ms %.3f\nlayer_warm_ms %.3f\nmemcpy_ms %.3f\n", fresh_copy * 1e3, layer * 1e3,
              one_copy * 1e3);
  std::printf("warm/floor %.2f\nwarm/memcpy %.2f\nnew/warm %.2f\nfirst/warm %.2f\n", warm / floor, warm / one_copy,
              new_setting / warm, first / warm);
  return 0;
}

int Usage();

int Compare(int w, int h, const char* frame_path, int reps, int count, char** module_args) {
  std::vector<uint8_t> input;
  if (!ReadFrame(frame_path, w, h, &input)) return 1;
  const DWORD_PTR all = ProcessorsOfProcess();
  struct Entry {
    std::string module_arg;
    Module module;
    FILTER_PLUGIN_TABLE* table;
    int processors;
    double warm = 1e9, new_setting = 1e9, rested = 1e9;
  };
  std::vector<Entry> entries(count);
  HostCall call;
  HostObject o(w, h, input);
  auto timed = [&](FILTER_PLUGIN_TABLE* t, double value) {
    o.image = input;  // the same frame every time, outside the timing
    const double start = SecondsNow();
    call.Run(t, o, value);
    return SecondsNow() - start;
  };
  for (int k = 0; k < count; ++k) {
    Entry& e = entries[k];
    e.module_arg = module_args[k];
    const std::size_t colon = e.module_arg.rfind(':');
    if (colon == std::string::npos || !Load(e.module_arg.substr(0, colon).c_str(), &e.module)) return Usage();
    e.processors = std::atoi(e.module_arg.c_str() + colon + 1);
    e.module.initialize(2010500);
    e.table = e.module.get_table();
  }
  // Each module's calls on its processors only: its threads are started by
  // its first big frame, as many as the process may use then.
  for (int r = 0; r < reps; ++r) {
    for (Entry& e : entries) {
      UseProcessors(all, e.processors);
      timed(e.table, 12.5);  // a setting met again is warm only if it was the last one
      e.warm = std::min(e.warm, timed(e.table, 12.5));
      e.new_setting = std::min(e.new_setting, timed(e.table, -100.0 + r * 0.7));
    }
  }
  // A warm call after a pause in which the module's idle threads leave, as
  // between frames that the user asks for one at a time.
  for (int r = 0; r < reps; ++r) {
    for (Entry& e : entries) {
      UseProcessors(all, e.processors);
      timed(e.table, 12.5);
      Sleep(250);
      e.rested = std::min(e.rested, timed(e.table, 12.5));
    }
  }
  UseProcessors(all, 0);
  for (Entry& e : entries) {
    std::printf("%s warm_ms %.3f new_setting_ms %.3f rested_ms %.3f\n", e.module_arg.c_str(), e.warm * 1e3,
                e.new_setting * 1e3, e.rested * 1e3);
    e.module.uninitialize();
  }
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: aviutl2_test_host Quenlor.auf2\n"
               "       aviutl2_test_host --show Quenlor.auf2\n"
               "       aviutl2_test_host --correct Quenlor.auf2 W H IN OUT VALUE...\n"
               "       aviutl2_test_host --noise W H SEED OUT\n"
               "       aviutl2_test_host --bench Quenlor.auf2 W H FRAME [REPS]\n"
               "       aviutl2_test_host --compare W H FRAME REPS MODULE:THREADS...\n");
  return 2;
}

// A fault no one handles, on any thread, ends the process at once: Wine's
// way (starting a debugger that is not there) can hang when the fault left a
// lock of the system's held, as a thread of an unloaded module's does.
LONG WINAPI EndOnFault(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* e = info->ExceptionRecord;
  std::printf("FAILED: exception %08lx at %p on thread %lu\n", e->ExceptionCode, e->ExceptionAddress,
              GetCurrentThreadId());
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

int main(int argc, char** argv) {
  // Unbuffered (the C runtime has no line buffering), so that a run that dies
  // shows how far it got.
  setvbuf(stdout, nullptr, _IONBF, 0);
  SetUnhandledExceptionFilter(EndOnFault);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "--noise") {
    if (argc != 6) return Usage();
    return Noise(std::atoi(argv[2]), std::atoi(argv[3]), std::strtoull(argv[4], nullptr, 10), argv[5]);
  }
  if (mode == "--compare") {
    if (argc < 7) return Usage();
    return Compare(std::atoi(argv[2]), std::atoi(argv[3]), argv[4], std::atoi(argv[5]), argc - 6, argv + 6);
  }
  const bool plain = argc == 2 && mode[0] != '-';
  if (!plain && !(mode == "--show" && argc == 3) && !(mode == "--correct" && argc >= 8) &&
      !(mode == "--bench" && (argc == 6 || argc == 7))) {
    return Usage();
  }
  Module m;
  if (!Load(argv[plain ? 1 : 2], &m)) return 1;
  int status;
  if (plain) {
    status = RunChecks(m, argv[1]);
  } else if (mode == "--show") {
    status = Show(m);
  } else if (mode == "--correct") {
    status = Correct(m, std::atoi(argv[3]), std::atoi(argv[4]), argv[5], argv[6], argc - 7, argv + 7);
  } else {
    status = Bench(m, std::atoi(argv[3]), std::atoi(argv[4]), argv[5], argc == 7 ? std::atoi(argv[6]) : 30);
  }
  FreeLibrary(m.handle);
  return status;
}
