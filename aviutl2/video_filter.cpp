#include "aviutl2/video_filter.h"

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>

#include "core/float_environment.h"
#include "aviutl2/frame_bands.h"
#include "core/correction_setting.h"
#include "rgba/rgba_correction.h"

namespace {

wchar_t g_track_type[] = L"track";
wchar_t g_track_name[] = L"\u88DC\u6B63\u89D2";  // "補正角"; written into project files, never changes

constinit FILTER_ITEM_TRACK g_track = {
    .type = g_track_type,
    .name = g_track_name,
    .value = 0.0,  // the default of new instances
    .s = -200.0,
    .e = 200.0,
    .step = 0.1,
};

}  // namespace

void* g_filter_items[] = {&g_track, nullptr};

namespace {

// One correction for the whole module, made at the first frame. The host is
// believed to call one filter at a time, but nothing promises it: the module's
// state is only touched under this lock, so that calls which do overlap each
// get their own angle. A constant-initialized lock and empty state: loading
// the module runs none of this code.
SRWLOCK g_lock = SRWLOCK_INIT;
std::optional<RgbaCorrection> g_correction;
// From UninitializePlugin to the next InitializePlugin: a call then (one that
// overlapped UninitializePlugin, or came after it) keeps nothing.
bool g_released = false;
// Threads of the module's own for big frames, started by the first of them;
// never while released, so that none outlives UninitializePlugin.
constinit WorkerPool g_pool;

// A frame's copy is kept for the next call: a fresh block of 8 MiB costs a
// page fault every 4 KiB, about as much as both of the host's copies of a
// 1080p frame. Kept up to a 4K UHD frame; a bigger one's block goes with its
// call. An overlapping call finds it taken and gets a block of its own.
constexpr std::size_t kKeptFrameBytes = std::size_t{3840} * 2160 * 4;
struct FrameBlock {
  std::unique_ptr<uint8_t[]> data;
  std::size_t bytes = 0;
};
FrameBlock g_spare_frame;

class Exclusive {
 public:
  Exclusive() { AcquireSRWLockExclusive(&g_lock); }
  ~Exclusive() { ReleaseSRWLockExclusive(&g_lock); }
  Exclusive(const Exclusive&) = delete;
  Exclusive& operator=(const Exclusive&) = delete;
};

// A block of at least `bytes`; its data null when none can be had.
FrameBlock TakeFrame(std::size_t bytes) {
  {
    Exclusive lock;
    if (g_spare_frame.data && g_spare_frame.bytes >= bytes) return std::move(g_spare_frame);
  }
  return FrameBlock{std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[bytes]), bytes};
}

void GiveBackFrame(FrameBlock frame) {
  if (frame.bytes > kKeptFrameBytes) return;
  Exclusive lock;
  if (g_released) return;
  if (!g_spare_frame.data || g_spare_frame.bytes < frame.bytes) g_spare_frame = std::move(frame);
}

// The level QUENLOR_CPU names, as for the quenlor command, so that a test host
// can force one; the fastest when it names none this CPU runs, since a host
// has nowhere to show the reason.
CpuLevel ModuleCpuLevel() { return CpuLevelNamedOrFastest(std::getenv("QUENLOR_CPU")); }

// Corrects the frame in place; false, with nothing written, when no memory
// can be had for it.
bool CorrectUnderLock(uint8_t* frame, int16_t tag, int64_t width, int64_t height) {
  Exclusive lock;
  if (g_released) {
    RgbaCorrection on_this_thread(ModuleCpuLevel());
    on_this_thread.SetTag(tag);
    return on_this_thread.CorrectFrame(frame, frame, width, height);
  }
  if (!g_correction) g_correction.emplace(ModuleCpuLevel());
  g_correction->SetTag(tag);
  return CorrectInBands(*g_correction, g_pool, frame, width, height);
}

}  // namespace

bool ProcessVideo(FILTER_PROC_VIDEO* video) {
  // Whatever rounding mode or exception masks the host's thread has, the
  // bytes are the definition's, and the thread gets its own state back.
  ExactFloatEnvironment exact;
  // The value is the one the host wrote for this call: read before anything
  // else, as another call may be written next.
  const int16_t tag = TagNearestDegrees(g_track.value);
  const int64_t width = video->object->width;
  const int64_t height = video->object->height;
  if (width <= 0 || height <= 0 || width > RgbaCorrection::kMaxSide || height > RgbaCorrection::kMaxSide) {
    return true;
  }
  try {
    // Up to 16384 x 16384 x 4 bytes: the product only in 64 bits.
    const auto bytes = static_cast<std::size_t>(width * height * 4);
    FrameBlock frame = TakeFrame(bytes);
    if (!frame.data) return true;
    uint8_t* pixels = frame.data.get();
    video->get_image_data(reinterpret_cast<PIXEL_RGBA*>(pixels));
    if (CorrectUnderLock(pixels, tag, width, height)) {
      video->set_image_data(reinterpret_cast<const PIXEL_RGBA*>(pixels), static_cast<int>(width),
                            static_cast<int>(height));
    }
    GiveBackFrame(std::move(frame));
  } catch (...) {
    // No memory for the correction itself: the image stays as it was.
  }
  return true;
}

void AllowCorrection() {
  Exclusive lock;
  g_released = false;
}

void ReleaseCorrection() {
  Exclusive lock;
  g_released = true;
  g_pool.Stop();
  g_correction.reset();
  g_spare_frame = FrameBlock{};
}
