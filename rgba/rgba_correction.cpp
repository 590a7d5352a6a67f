#include "rgba_correction.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// A pixel read as one 32-bit word: where its colour bytes and its alpha lie.
constexpr bool kLittle = std::endian::native == std::endian::little;
constexpr uint32_t kAlphaMask = kLittle ? 0xFF000000u : 0x000000FFu;
constexpr uint32_t kColourMask = ~kAlphaMask;
constexpr uint64_t kKeyMask = ~uint64_t{0xFFFFFFFFu};

// A call works through its frame this many pixels at a time, with all it
// needs on its own stack: nothing is shared between threads but the memo,
// and nothing can fail to be had.
constexpr int32_t kChunk = 1024;
// Slot reads land anywhere in 128 MiB: asked for this many pixels ahead, many
// are on their way at once instead of one after another.
constexpr int32_t kReadAhead = 32;


uint32_t Load(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void Store(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

}  // namespace

struct RgbaCorrection::Scratch {
  PIXEL_YC yc[kChunk];
  uint32_t colours[kChunk];  // the missed colours, a run of one colour once
  uint32_t places[kChunk];   // every pixel's slot, then every missed pixel's place
  uint32_t owners[kChunk];   // and its colour among the missed ones
};

RgbaCorrection::RgbaCorrection(CpuLevel level, std::shared_ptr<ColourMemo> memo)
    : level_(level), direct_step_(DirectStepFor(level)), rows_(RgbaRowFormFor(level)), memo_(std::move(memo)) {}

bool RgbaCorrection::CorrectFrame(const uint8_t* in, uint8_t* out, int64_t width, int64_t height) const {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return false;
  // Rows are contiguous, so the frame is one run of pixels: the width may
  // change from call to call and the memo does not care.
  const int64_t total = width * height;
  const CorrectionSetting setting = setting_;
  uint64_t* slots = memo_ ? memo_->Slots() : nullptr;
  Scratch scratch;  // on the stack, which every thread has
  for (int64_t done = 0; done < total; done += kChunk) {
    const auto n = static_cast<int32_t>(std::min<int64_t>(kChunk, total - done));
    if (slots != nullptr) {
      CorrectThroughMemo(in + 4 * done, out + 4 * done, n, setting, slots, scratch);
    } else {
      CorrectPixels(in + 4 * done, out + 4 * done, n, setting, scratch.yc);
    }
  }
  return true;
}

// The whole path on n pixels: to YC, the direct step, back.
void RgbaCorrection::CorrectPixels(const uint8_t* in, uint8_t* out, int32_t n, const CorrectionSetting& setting,
                                   PIXEL_YC* yc) const {
  rows_.to_yc(in, yc, n);
  direct_step_(yc, n, setting.angle);
  rows_.to_rgba(yc, in, out, n);
}

// Hits are written at once. Misses are gathered, a run of one colour once (a
// first frame meets every colour as a miss), take the whole path together and
// fill their slots.
void RgbaCorrection::CorrectThroughMemo(const uint8_t* in, uint8_t* out, int32_t n, const CorrectionSetting& setting,
                                        uint64_t* slots, Scratch& s) const {
  const uint64_t key = ColourMemo::KeyOf(setting.tag);
  for (int32_t j = 0; j < n; ++j) s.places[j] = ColourMemo::SlotIndex(Load(in + 4 * j));
  for (int32_t j = 0; j < std::min(n, kReadAhead); ++j) __builtin_prefetch(slots + s.places[j]);
  int32_t m = 0;
  int32_t q = 0;
  for (int32_t j = 0; j < n; ++j) {
    if (j + kReadAhead < n) __builtin_prefetch(slots + s.places[j + kReadAhead]);
    const uint32_t pixel = Load(in + 4 * j);
    const uint64_t word = ColourMemo::Load(slots + s.places[j]);
    if ((word & kKeyMask) == key) {
      Store(out + 4 * j, (static_cast<uint32_t>(word) & kColourMask) | (pixel & kAlphaMask));
    } else {
      if (m == 0 || ((pixel ^ s.colours[m - 1]) & kColourMask) != 0) s.colours[m++] = pixel;
      s.places[q] = static_cast<uint32_t>(j);  // q <= j: that slot has been read
      s.owners[q] = static_cast<uint32_t>(m - 1);
      ++q;
    }
  }
  if (m == 0) return;
  auto* colour_bytes = reinterpret_cast<uint8_t*>(s.colours);
  CorrectPixels(colour_bytes, colour_bytes, m, setting, s.yc);
  for (int32_t k = 0; k < q; ++k) {
    const uint32_t done = s.colours[s.owners[k]] & kColourMask;
    // A miss's place in the input still holds its colour and alpha, also in
    // place: only hits have been written so far.
    const uint32_t given = Load(in + 4 * s.places[k]);
    ColourMemo::Store(slots + ColourMemo::SlotIndex(given), key | done);
    Store(out + 4 * s.places[k], done | (given & kAlphaMask));
  }
}
