#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "threads/slice_runner.h"

// How a layer cuts a run of n items (sample pairs, pixels) into slices for a
// SliceRunner: below kMinSliceItems a run is not worth sharing out, and it is
// cut into at most kMaxSlices.
inline constexpr std::size_t kMinSliceItems = 65536;
inline constexpr int kMaxSlices = 256;

// Slices of at least kMinSliceItems, for whichever thread is free: with more
// slices than threads, one thread held up elsewhere (by another program or by
// the writer) costs the frame little.
inline int SlicesFor(std::size_t n, const SliceRunner& threads) {
  if (threads.threads() <= 1) return 1;
  return static_cast<int>(std::clamp<std::size_t>(n / kMinSliceItems, 1, kMaxSlices));
}

// Where slice `slice` of `slices` starts: the product in 64 bits, since a
// frame of 2^24 pairs times 256 slices passes a 32-bit size_t.
inline std::size_t SliceStart(std::size_t n, int slice, int slices) {
  return static_cast<std::size_t>(uint64_t{n} * static_cast<uint64_t>(slice) / static_cast<uint64_t>(slices));
}
