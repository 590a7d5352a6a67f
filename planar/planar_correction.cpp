#include "planar_correction.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "direct_step.h"
#include "packed_pairs.h"

static_assert(std::endian::native == std::endian::little, "planes hold little-endian samples");

namespace {

// Below this many pairs a frame is not worth sharing out.
constexpr std::size_t kMinSliceSamples = 65536;
// The most slices one job is cut into.
constexpr int kMaxSlices = 256;
// Pairs go through the rotation this many at a time, in a buffer on the stack.
constexpr std::size_t kRun = 256;

// Slices of at least kMinSliceSamples, for whichever thread is free: with
// more slices than threads, one thread held up elsewhere (by another program
// or by the writer) costs the frame little.
int SlicesFor(std::size_t n, const SliceRunner& threads) {
  if (threads.threads() <= 1) return 1;
  return static_cast<int>(std::clamp<std::size_t>(n / kMinSliceSamples, 1, kMaxSlices));
}

// Where slice `slice` of `slices` starts: the product in 64 bits, since a
// frame of 2^24 pairs times 256 slices passes a 32-bit size_t.
std::size_t SliceStart(std::size_t n, int slice, int slices) {
  return static_cast<std::size_t>(uint64_t{n} * static_cast<uint64_t>(slice) / static_cast<uint64_t>(slices));
}

// One lookup per pair, in place. 8-bit samples cannot exceed their maximum.
void LookUpNarrow(const uint16_t* table, uint8_t* __restrict cb, uint8_t* __restrict cr, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) {
    const uint16_t both = table[uint32_t{cb[k]} << 8 | cr[k]];
    cb[k] = NarrowPairCb(both);
    cr[k] = NarrowPairCr(both);
  }
}

// 9- and 10-bit samples, little-endian; those above the maximum read as it and
// are counted.
uint64_t LookUpWide(const uint32_t* table, int bits, uint8_t* __restrict cb, uint8_t* __restrict cr, std::size_t n) {
  const uint32_t maximum = (1u << bits) - 1;
  uint64_t above = 0;
  for (std::size_t k = 0; k < n; ++k) {
    uint16_t b, r;
    std::memcpy(&b, cb + 2 * k, 2);
    std::memcpy(&r, cr + 2 * k, 2);
    above += (b > maximum) + (r > maximum);
    const uint32_t both = table[std::min<uint32_t>(b, maximum) << bits | std::min<uint32_t>(r, maximum)];
    const uint16_t out_b = WidePairCb(both), out_r = WidePairCr(both);
    std::memcpy(cb + 2 * k, &out_b, 2);
    std::memcpy(cr + 2 * k, &out_r, 2);
  }
  return above;
}

template <bool kWide>
uint16_t Sample(const uint8_t* plane, std::size_t k) {
  if constexpr (kWide) {
    uint16_t s;
    std::memcpy(&s, plane + 2 * k, 2);
    return s;
  } else {
    return plane[k];
  }
}

template <bool kWide>
void SetSample(uint8_t* plane, std::size_t k, uint16_t value) {
  if constexpr (kWide) {
    std::memcpy(plane + 2 * k, &value, 2);
  } else {
    plane[k] = static_cast<uint8_t>(value);
  }
}

}  // namespace

PlanarCorrection::PlanarCorrection(int bits, const CorrectionSetting& setting, CpuLevel level, bool use_memo,
                                   const TableMemory& memory)
    : bits_(bits), direct_step_(setting.angle, level), mapping_(bits) {
  if (!use_memo) return;
  if (bits <= DenseChromaTable::kMaxBits) {
    dense_.emplace(bits, memory);
  } else {
    host_memo_.emplace(memory);
  }
}

// Mapped to the host's pairs a run at a time, rotated through the host pairs'
// memo or by the direct step, and mapped back.
template <bool kWide>
PlanarCorrection::SliceTally PlanarCorrection::CorrectRun(uint8_t* cb, uint8_t* cr, std::size_t n) {
  const uint16_t maximum = mapping_.Maximum();
  HostPairMemo* const memo = host_memo_ && host_memo_->present() ? &*host_memo_ : nullptr;
  SliceTally tally;
  PIXEL_YC run[kRun];
  for (std::size_t start = 0; start < n; start += kRun) {
    const std::size_t count = std::min(kRun, n - start);
    uint8_t* const run_cb = cb + start * (kWide ? 2 : 1);
    uint8_t* const run_cr = cr + start * (kWide ? 2 : 1);
    for (std::size_t k = 0; k < count; ++k) {
      const uint16_t b = Sample<kWide>(run_cb, k), r = Sample<kWide>(run_cr, k);
      tally.above += (b > maximum) + (r > maximum);
      run[k] = PIXEL_YC{0, mapping_.ToYc(b), mapping_.ToYc(r)};
    }
    if (memo != nullptr) {
      tally.filled += memo->RotatePairs(run, count, direct_step_);
    } else {
      direct_step_(run, static_cast<int32_t>(count));
    }
    for (std::size_t k = 0; k < count; ++k) {
      SetSample<kWide>(run_cb, k, mapping_.FromYc(run[k].cb));
      SetSample<kWide>(run_cr, k, mapping_.FromYc(run[k].cr));
    }
  }
  return tally;
}

namespace {

// Counts the entries the threads filled; past the most worth keeping, or when
// most pairs of a large frame were new ones (noise: the memo would soon be
// full), the memo is given back and the direct step takes every pair from
// then on.
void DropMemoWhenTooFull(std::optional<HostPairMemo>& memo, std::size_t& filled, std::size_t more, std::size_t pairs) {
  filled += more;
  if (filled > HostPairMemo::kMostEntriesWorthKeeping || (pairs >= kMinSliceSamples && more > pairs / 2)) {
    memo.reset();
  }
}

}  // namespace

uint64_t PlanarCorrection::CorrectPlanes(uint8_t* cb, uint8_t* cr, std::size_t samples, SliceRunner& threads) {
  if (dense_ && dense_->present() && !dense_->filled()) dense_->Fill(mapping_, direct_step_, threads);
  const int slices = SlicesFor(samples, threads);
  SliceTally tally[kMaxSlices] = {};
  const std::size_t bytes = bits_ > 8 ? 2 : 1;
  const bool dense = dense_ && dense_->present();
  threads.Run(slices, [&](int slice, int count) {
    const std::size_t begin = SliceStart(samples, slice, count), end = SliceStart(samples, slice + 1, count);
    uint8_t* const slice_cb = cb + begin * bytes;
    uint8_t* const slice_cr = cr + begin * bytes;
    if (dense && bits_ == 8) {
      LookUpNarrow(dense_->narrow_entries(), slice_cb, slice_cr, end - begin);
    } else if (dense) {
      tally[slice].above = LookUpWide(dense_->wide_entries(), bits_, slice_cb, slice_cr, end - begin);
    } else if (bits_ == 8) {
      tally[slice] = CorrectRun<false>(slice_cb, slice_cr, end - begin);
    } else {
      tally[slice] = CorrectRun<true>(slice_cb, slice_cr, end - begin);
    }
  });
  uint64_t above = 0;
  std::size_t filled = 0;
  for (int s = 0; s < slices; ++s) {
    above += tally[s].above;
    filled += tally[s].filled;
  }
  if (host_memo_) DropMemoWhenTooFull(host_memo_, memo_filled_, filled, samples);
  return above;
}

HostPixelCorrection::HostPixelCorrection(const CorrectionSetting& setting, CpuLevel level, bool use_memo,
                                         const TableMemory& memory)
    : direct_step_(setting.angle, level) {
  if (use_memo) host_memo_.emplace(memory);
}

void HostPixelCorrection::CorrectPixels(PIXEL_YC* pixels, std::size_t n, SliceRunner& threads) {
  HostPairMemo* const memo = has_memo() ? &*host_memo_ : nullptr;
  const int slices = SlicesFor(n, threads);
  std::size_t filled[kMaxSlices] = {};
  threads.Run(slices, [&](int slice, int count) {
    const std::size_t begin = SliceStart(n, slice, count), end = SliceStart(n, slice + 1, count);
    if (memo != nullptr) {
      filled[slice] = memo->RotatePairs(pixels + begin, end - begin, direct_step_);
      return;
    }
    for (std::size_t start = begin; start < end; start += kRun) {
      direct_step_(pixels + start, static_cast<int32_t>(std::min(kRun, end - start)));
    }
  });
  if (host_memo_) {
    std::size_t more = 0;
    for (int s = 0; s < slices; ++s) more += filled[s];
    DropMemoWhenTooFull(host_memo_, memo_filled_, more, n);
  }
}
