#include "video_filter.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <new>
#include <optional>

#include "plugin_table.h"
#include "rgba_correction.h"
#include "track_tag.h"

namespace {

// One correction for the whole module, made at the first frame. The host is
// believed to call one filter at a time, but nothing promises it: the setting
// and the correction are only touched under this lock, so that calls which do
// overlap each get their own angle. A constant-initialized lock and an empty
// optional: loading the module runs none of this code.
SRWLOCK g_lock = SRWLOCK_INIT;
std::optional<RgbaCorrection> g_correction;

class Exclusive {
 public:
  Exclusive() { AcquireSRWLockExclusive(&g_lock); }
  ~Exclusive() { ReleaseSRWLockExclusive(&g_lock); }
  Exclusive(const Exclusive&) = delete;
  Exclusive& operator=(const Exclusive&) = delete;
};

// Corrects the frame in place; false, with nothing written, when no memory
// can be had for it.
bool CorrectUnderLock(uint8_t* frame, int16_t tag, int64_t width, int64_t height) {
  Exclusive lock;
  if (!g_correction) g_correction.emplace(FastestCpuLevel());
  g_correction->SetTag(tag);
  return g_correction->CorrectFrame(frame, frame, width, height);
}

}  // namespace

bool ProcessVideo(FILTER_PROC_VIDEO* video) {
  // The value is the one the host wrote for this call: read before anything
  // else, as another call may be written next.
  const int16_t tag = TagOfTrackValue(CorrectionTrack().value);
  const int64_t width = video->object->width;
  const int64_t height = video->object->height;
  if (width <= 0 || height <= 0 || width > RgbaCorrection::kMaxSide || height > RgbaCorrection::kMaxSide) {
    return true;
  }
  try {
    // Up to 16384 x 16384 x 4 bytes: the product only in 64 bits.
    const auto bytes = static_cast<std::size_t>(width * height * 4);
    std::unique_ptr<uint8_t[]> frame(new (std::nothrow) uint8_t[bytes]);
    if (!frame) return true;
    video->get_image_data(reinterpret_cast<PIXEL_RGBA*>(frame.get()));
    if (!CorrectUnderLock(frame.get(), tag, width, height)) return true;
    video->set_image_data(reinterpret_cast<const PIXEL_RGBA*>(frame.get()), static_cast<int>(width),
                          static_cast<int>(height));
  } catch (...) {
    // No memory for the correction itself: the image stays as it was.
  }
  return true;
}

void ReleaseCorrection() {
  Exclusive lock;
  g_correction.reset();
}
