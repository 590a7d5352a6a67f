#include "planar/planar_correction.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

#include "core/direct_step.h"
#include "planar/packed_pairs.h"
#include "threads/slice_plan.h"

static_assert(std::endian::native == std::endian::little, "planes hold little-endian samples");

namespace {

// Pairs go through the rotation this many at a time, in a buffer on the stack.
constexpr std::size_t kRun = 256;

// One part of a row: where its first samples are and the bytes from each to
// the next, in and out (the same memory when in place).
struct RowPart {
  const uint8_t* in_cb;
  const uint8_t* in_cr;
  uint8_t* out_cb;
  uint8_t* out_cr;
  std::size_t in_cb_step, in_cr_step, out_cb_step, out_cr_step;
};

uint8_t* SampleAddress(const ChromaPlane& plane, std::size_t row, std::size_t column) {
  return plane.data + static_cast<std::ptrdiff_t>(row) * plane.stride + column * plane.step;
}

// Pairs begin..end-1 of the frame counted row by row, a part of a row at a
// time: a slice may start or end inside a row.
template <typename Work>
void ForEachRowPart(const ChromaFrame& in, const ChromaFrame& out, std::size_t begin, std::size_t end,
                    const Work& work) {
  std::size_t row = begin / in.width, column = begin % in.width;
  while (begin < end) {
    const std::size_t n = std::min(in.width - column, end - begin);
    work(RowPart{SampleAddress(in.cb, row, column), SampleAddress(in.cr, row, column),
                 SampleAddress(out.cb, row, column), SampleAddress(out.cr, row, column), in.cb.step, in.cr.step,
                 out.cb.step, out.cr.step},
         n);
    begin += n;
    ++row;
    column = 0;
  }
}

uint16_t Word(const uint8_t* at) {
  uint16_t word;
  std::memcpy(&word, at, 2);
  return word;
}

void SetWord(uint8_t* at, uint16_t word) { std::memcpy(at, &word, 2); }

// The lookups' forms: samples one after another in both planes and in the
// words' low bits (the command's planes) or at the part's own steps; in place
// or from one frame into another. Each names its planes __restrict (in place,
// it reads and writes through the out pointers alone), so that the compiler
// loads and widens the next samples while the lookups wait: twice as fast at
// 10 bits as one form for all.
struct Steps {
  std::size_t in_cb, in_cr, out_cb, out_cr;
};

template <bool kContiguous, bool kInPlace>
void LookUpNarrowAt(const uint16_t* table, const uint8_t* __restrict in_cb, const uint8_t* __restrict in_cr,
                    uint8_t* __restrict out_cb, uint8_t* __restrict out_cr, Steps given, std::size_t n) {
  const Steps at = kContiguous ? Steps{1, 1, 1, 1} : given;
  const uint8_t* const from_cb = kInPlace ? out_cb : in_cb;
  const uint8_t* const from_cr = kInPlace ? out_cr : in_cr;
  for (std::size_t k = 0; k < n; ++k) {
    const uint16_t both = table[uint32_t{from_cb[k * at.in_cb]} << 8 | from_cr[k * at.in_cr]];
    out_cb[k * at.out_cb] = NarrowPairCb(both);
    out_cr[k * at.out_cr] = NarrowPairCr(both);
  }
}

// 9- and 10-bit samples, little-endian, `shift` bits up in their words; those
// above the maximum read as it and are counted.
template <bool kContiguous, bool kInPlace>
uint64_t LookUpWideAt(const uint32_t* table, int bits, int shift_given, const uint8_t* __restrict in_cb,
                      const uint8_t* __restrict in_cr, uint8_t* __restrict out_cb, uint8_t* __restrict out_cr,
                      Steps given, std::size_t n) {
  const Steps at = kContiguous ? Steps{2, 2, 2, 2} : given;
  const int shift = kContiguous ? 0 : shift_given;
  const uint8_t* const from_cb = kInPlace ? out_cb : in_cb;
  const uint8_t* const from_cr = kInPlace ? out_cr : in_cr;
  const uint32_t maximum = (1u << bits) - 1;
  uint64_t above = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const uint32_t b = Word(from_cb + k * at.in_cb) >> shift, r = Word(from_cr + k * at.in_cr) >> shift;
    above += (b > maximum) + (r > maximum);
    const uint32_t both = table[std::min(b, maximum) << bits | std::min(r, maximum)];
    SetWord(out_cb + k * at.out_cb, static_cast<uint16_t>(WidePairCb(both) << shift));
    SetWord(out_cr + k * at.out_cr, static_cast<uint16_t>(WidePairCr(both) << shift));
  }
  return above;
}

// Calls form(contiguous, in_place, steps) with the first two as
// std::true_type or std::false_type, as the part's layout is: each
// combination its own compiled loop.
template <typename Form>
auto WithLayout(const RowPart& p, std::size_t bytes, int shift, const Form& form) {
  const Steps steps{p.in_cb_step, p.in_cr_step, p.out_cb_step, p.out_cr_step};
  const bool contiguous =
      shift == 0 && steps.in_cb == bytes && steps.in_cr == bytes && steps.out_cb == bytes && steps.out_cr == bytes;
  const bool in_place = p.in_cb == p.out_cb && p.in_cr == p.out_cr;
  if (contiguous && in_place) return form(std::true_type{}, std::true_type{}, steps);
  if (contiguous) return form(std::true_type{}, std::false_type{}, steps);
  if (in_place) return form(std::false_type{}, std::true_type{}, steps);
  return form(std::false_type{}, std::false_type{}, steps);
}

void LookUpNarrow(const uint16_t* table, const RowPart& p, std::size_t n) {
  WithLayout(p, 1, 0, [&](auto contiguous, auto in_place, Steps steps) {
    LookUpNarrowAt<contiguous(), in_place()>(table, in_place() ? nullptr : p.in_cb, in_place() ? nullptr : p.in_cr,
                                             p.out_cb, p.out_cr, steps, n);
  });
}

uint64_t LookUpWide(const uint32_t* table, int bits, int shift, const RowPart& p, std::size_t n) {
  return WithLayout(p, 2, shift, [&](auto contiguous, auto in_place, Steps steps) {
    return LookUpWideAt<contiguous(), in_place()>(table, bits, shift, in_place() ? nullptr : p.in_cb,
                                                  in_place() ? nullptr : p.in_cr, p.out_cb, p.out_cr, steps, n);
  });
}

template <bool kWide>
uint16_t Sample(const uint8_t* at, int shift) {
  if constexpr (kWide) {
    return static_cast<uint16_t>(Word(at) >> shift);
  } else {
    return *at;
  }
}

template <bool kWide>
void SetSample(uint8_t* at, uint16_t value, int shift) {
  if constexpr (kWide) {
    SetWord(at, static_cast<uint16_t>(value << shift));
  } else {
    *at = static_cast<uint8_t>(value);
  }
}

}  // namespace

PlanarCorrection::PlanarCorrection(int bits, const CorrectionSetting& setting, CpuLevel level, bool use_memo,
                                   const TableMemory& memory)
    : bits_(bits),
      tag_(setting.tag),
      level_(level),
      memory_(memory),
      direct_step_(setting.angle, level),
      mapping_(bits) {
  if (!use_memo) return;
  if (bits <= DenseChromaTable::kMaxBits) {
    dense_.emplace(bits, memory);
  } else {
    host_memo_.emplace(memory);
  }
}

void PlanarCorrection::SetSetting(const CorrectionSetting& setting) {
  const std::lock_guard<std::mutex> hold(lock_);
  if (setting.tag == tag_) return;
  tag_ = setting.tag;
  direct_step_ = DirectStep(setting.angle, level_);
  dense_current_ = false;
  frames_at_setting_ = 0;
  if (host_memo_) {
    // Given back before the new one is taken: the two need not fit at once.
    host_memo_.reset();
    host_memo_.emplace(memory_);
    memo_filled_ = 0;
  }
}

// Mapped to the host's pairs a run at a time, rotated through the host pairs'
// memo or by the direct step, and mapped back.
template <bool kWide, bool kContiguous, typename Part>
PlanarCorrection::SliceTally PlanarCorrection::CorrectRun(const Part& p, int shift_given, std::size_t n) {
  constexpr std::size_t kBytes = kWide ? 2 : 1;
  const std::size_t in_cb_step = kContiguous ? kBytes : p.in_cb_step, in_cr_step = kContiguous ? kBytes : p.in_cr_step;
  const std::size_t out_cb_step = kContiguous ? kBytes : p.out_cb_step;
  const std::size_t out_cr_step = kContiguous ? kBytes : p.out_cr_step;
  const int shift = kContiguous ? 0 : shift_given;
  const uint16_t maximum = mapping_.Maximum();
  HostPairMemo* const memo = host_memo_ && host_memo_->present() ? &*host_memo_ : nullptr;
  SliceTally tally;
  PIXEL_YC run[kRun];
  for (std::size_t start = 0; start < n; start += kRun) {
    const std::size_t count = std::min(kRun, n - start);
    for (std::size_t k = 0; k < count; ++k) {
      const uint16_t b = Sample<kWide>(p.in_cb + (start + k) * in_cb_step, shift);
      const uint16_t r = Sample<kWide>(p.in_cr + (start + k) * in_cr_step, shift);
      tally.above += (b > maximum) + (r > maximum);
      run[k] = PIXEL_YC{0, mapping_.ToYc(b), mapping_.ToYc(r)};
    }
    if (memo != nullptr) {
      tally.filled += memo->RotatePairs(run, count, direct_step_);
    } else {
      direct_step_(run, static_cast<int32_t>(count));
    }
    for (std::size_t k = 0; k < count; ++k) {
      SetSample<kWide>(p.out_cb + (start + k) * out_cb_step, mapping_.FromYc(run[k].cb), shift);
      SetSample<kWide>(p.out_cr + (start + k) * out_cr_step, mapping_.FromYc(run[k].cr), shift);
    }
  }
  return tally;
}

// A table costs as many direct steps as it has entries: worth it at once for
// a frame with as many pairs, and for any frame once a setting is kept.
bool PlanarCorrection::TableReadyFor(std::size_t pairs, SliceRunner& threads) {
  if (!dense_ || !dense_->present()) return false;
  if (!dense_current_) {
    const std::size_t entries = std::size_t{1} << (2 * bits_);
    if (frames_at_setting_ == 0 && pairs < entries) return false;
    dense_->Fill(mapping_, direct_step_, threads);
    dense_current_ = true;
  }
  return true;
}

uint64_t PlanarCorrection::CorrectChroma(const ChromaFrame& in, const ChromaFrame& out, SliceRunner& threads) {
  const std::lock_guard<std::mutex> hold(lock_);
  const std::size_t pairs = in.width * in.height;
  if (pairs == 0) return 0;
  const bool dense = TableReadyFor(pairs, threads);
  const int slices = SlicesFor(pairs, threads);
  const int shift = in.shift;
  SliceTally tally[kMaxSlices] = {};
  threads.Run(slices, [&](int slice, int count) {
    SliceTally& t = tally[slice];
    ForEachRowPart(in, out, SliceStart(pairs, slice, count), SliceStart(pairs, slice + 1, count),
                   [&](const RowPart& part, std::size_t n) {
                     SliceTally more;
                     if (dense && bits_ == 8) {
                       LookUpNarrow(dense_->narrow_entries(), part, n);
                     } else if (dense) {
                       more.above = LookUpWide(dense_->wide_entries(), bits_, shift, part, n);
                     } else {
                       more = WithLayout(part, bits_ > 8 ? 2 : 1, shift, [&](auto contiguous, auto, Steps) {
                         return bits_ > 8 ? CorrectRun<true, contiguous()>(part, shift, n)
                                          : CorrectRun<false, contiguous()>(part, shift, n);
                       });
                     }
                     t.above += more.above;
                     t.filled += more.filled;
                   });
  });
  uint64_t above = 0;
  std::size_t filled = 0;
  for (int s = 0; s < slices; ++s) {
    above += tally[s].above;
    filled += tally[s].filled;
  }
  if (host_memo_) {
    memo_filled_ += filled;
    if (!HostPairMemo::WorthKeeping(memo_filled_, filled, pairs)) host_memo_.reset();
  }
  frames_at_setting_ = 1;
  return above;
}

uint64_t PlanarCorrection::CorrectPlanes(uint8_t* cb, uint8_t* cr, std::size_t samples, SliceRunner& threads) {
  const std::size_t bytes = bits_ > 8 ? 2 : 1;
  const ChromaFrame planes{{cb, 0, bytes}, {cr, 0, bytes}, samples, 1};
  return CorrectChroma(planes, planes, threads);
}
