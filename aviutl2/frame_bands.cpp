#include "aviutl2/frame_bands.h"

#include <algorithm>

#include "core/float_environment.h"

namespace {

// A frame this big is split; a smaller one costs less on the calling thread
// than waking the pool (docs/performance.md).
constexpr int64_t kBandsFromPixels = 262144;
// About this many bands a thread, so that a thread the machine runs late
// still finishes with the others; none under kBandPixels.
constexpr int64_t kBandsPerThread = 4;
constexpr int64_t kBandPixels = 65536;

struct Bands {
  const RgbaCorrection* correction;
  uint8_t* frame;
  int64_t width;
  int64_t height;
  int64_t count;
};

// Band k's rows: height * k / count up to height * (k + 1) / count.
void CorrectBand(void* context, int k) {
  // On the pool's threads as on the host's: the state every result is exact in.
  ExactFloatEnvironment exact;
  const Bands& b = *static_cast<const Bands*>(context);
  const int64_t first = b.height * k / b.count;
  const int64_t end = b.height * (k + 1) / b.count;
  uint8_t* start = b.frame + 4 * b.width * first;
  b.correction->CorrectRun(start, start, b.width * (end - first));
}

}  // namespace

bool CorrectInBands(const RgbaCorrection& correction, WorkerPool& pool, uint8_t* frame, int64_t width, int64_t height) {
  const int64_t pixels = width * height;
  if (width < 1 || height < 1 || width > RgbaCorrection::kMaxSide || height > RgbaCorrection::kMaxSide) return false;
  if (height < 2 || pixels < kBandsFromPixels) return correction.CorrectFrame(frame, frame, width, height);
  const int threads = pool.threads() > 1 ? pool.threads() : std::min(UsableProcessors(), 64);
  if (threads < 2) return correction.CorrectFrame(frame, frame, width, height);
  const int64_t count = std::clamp<int64_t>(std::min(kBandsPerThread * threads, pixels / kBandPixels), 1, height);
  const Bands bands{&correction, frame, width, height, count};
  pool.Run(static_cast<int>(count), CorrectBand, const_cast<Bands*>(&bands));
  return true;
}
