/*
 * Rotates pixels' chroma in slices, through the pair memo while one is held and by the direct step
 * otherwise, then judges from the slices' fill counts whether the memo stays.
 */
#include "yc/host_pixel_correction.h"

#include <algorithm>
#include <cstdint>

#include "threads/slice_plan.h"

namespace {

// Pixels go through the direct step this many at a time.
constexpr std::size_t kRun = 256;

}  // namespace

HostPixelCorrection::HostPixelCorrection(const CorrectionSetting& setting, CpuLevel level, bool use_memo,
                                         const TableMemory& memory)
    : direct_step_(setting.angle, level) {
  if (use_memo) host_memo_.emplace(memory);
}

void HostPixelCorrection::CorrectPixels(PIXEL_YC* pixels, std::size_t n, SliceRunner& threads) {
  HostPairMemo* const memo = has_memo() ? &*host_memo_ : nullptr;
  const int slices = SlicesFor(n, threads);
  // Each slice writes only its own element, so the counts need no lock.
  std::size_t filled[kMaxSlices] = {};
  threads.Run(slices, [&](int slice, int count) {
    const std::size_t begin = SliceStart(n, slice, count), end = SliceStart(n, slice + 1, count);
    if (memo != nullptr) {
      filled[slice] = memo->RotatePairs(pixels + begin, end - begin, direct_step_);
      return;
    }
    // A slice of 600 pixels goes as 256, 256 and 88.
    for (std::size_t start = begin; start < end; start += kRun) {
      direct_step_(pixels + start, static_cast<int32_t>(std::min(kRun, end - start)));
    }
  });
  if (host_memo_) {
    std::size_t more = 0;
    for (int s = 0; s < slices; ++s) more += filled[s];
    memo_filled_ += more;
    // Dropped only once the slices are done with `memo`: a first call of 100,000 pixels keeps it
    // at 50,000 new entries, not at 50,001.
    if (!HostPairMemo::WorthKeeping(memo_filled_, more, n)) host_memo_.reset();
  }
}
