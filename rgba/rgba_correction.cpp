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

// A frame this small is computed: touching the memo's pages for it would cost
// more than its whole direct computation, and the time it could save is small.
constexpr int64_t kMemoFromPixels = 32768;

// Under a setting no frame had before, filling the memo pays when the
// pictures bring their colours again (footage, a photograph whose angle is
// being set) and costs more than it saves when they do not (noise, whose
// slots' first writes each give a page memory). Which it is shows in two
// things: a picture's neighbouring colours share the memo's pages, and the
// slots of colours met before are filled, under some setting. So a chunk
// first tries this many pixels through the memo; if nearly every one of them
// lay on another page than the one before and most of their slots were
// empty, the rest of it and the next chunks are computed, as many as doubles
// at each such try, up to kMostChunksComputed.
constexpr int32_t kTryPixels = 32;
constexpr int32_t kMostChunksComputed = 64;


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
    : level_(level), direct_step_(0.0f, level), rows_(RgbaRowFormFor(level)), memo_(std::move(memo)) {}

bool RgbaCorrection::CorrectFrame(const uint8_t* in, uint8_t* out, int64_t width, int64_t height) const {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return false;
  // Rows are contiguous, so the frame is one run of pixels: the width may
  // change from call to call and the memo does not care.
  const int64_t total = width * height;
  CorrectRun(in, out, total, PlanFrame(total));
  return true;
}

RgbaCorrection::FramePlan RgbaCorrection::PlanFrame(int64_t pixels) const {
  uint64_t* slots = memo_ && pixels >= kMemoFromPixels ? memo_->Slots() : nullptr;
  // From a setting's second frame on, every miss fills its slot.
  const bool setting_met_before = slots != nullptr && memo_->MarkUsed(setting_.tag);
  return FramePlan{setting_, slots, setting_met_before};
}

void RgbaCorrection::CorrectRun(const uint8_t* in, uint8_t* out, int64_t total, const FramePlan& plan) const {
  const CorrectionSetting& setting = plan.setting;
  uint64_t* const slots = plan.slots;
  const bool setting_met_before = plan.setting_met_before;
  Scratch scratch;  // on the stack, which every thread has
  int32_t computed_run = 0;  // chunks computed after the latest try that missed
  int32_t chunks_to_compute = 0;
  for (int64_t done = 0; done < total; done += kChunk) {
    const auto n = static_cast<int32_t>(std::min<int64_t>(kChunk, total - done));
    const uint8_t* chunk_in = in + 4 * done;
    uint8_t* chunk_out = out + 4 * done;
    if (slots == nullptr || chunks_to_compute > 0) {
      chunks_to_compute -= chunks_to_compute > 0;
      CorrectPixels(chunk_in, chunk_out, n, scratch.yc);
      continue;
    }
    if (setting_met_before || n <= kTryPixels) {
      CorrectThroughMemo(chunk_in, chunk_out, n, setting, slots, scratch);
      continue;
    }
    const MemoSeen seen = CorrectThroughMemo(chunk_in, chunk_out, kTryPixels, setting, slots, scratch);
    if (2 * seen.filled < kTryPixels && 4 * seen.page_changes > 3 * kTryPixels) {
      computed_run = std::min(computed_run == 0 ? 1 : 2 * computed_run, kMostChunksComputed);
      chunks_to_compute = computed_run;
      CorrectPixels(chunk_in + 4 * kTryPixels, chunk_out + 4 * kTryPixels, n - kTryPixels, scratch.yc);
    } else {
      computed_run = 0;
      CorrectThroughMemo(chunk_in + 4 * kTryPixels, chunk_out + 4 * kTryPixels, n - kTryPixels, setting, slots,
                         scratch);
    }
  }
}

// The whole path on n pixels: to YC, the direct step, back.
void RgbaCorrection::CorrectPixels(const uint8_t* in, uint8_t* out, int32_t n, PIXEL_YC* yc) const {
  rows_.to_yc(in, yc, n);
  direct_step_(yc, n);
  rows_.to_rgba(yc, in, out, n);
}

// Hits are written at once. (Taking a run of one colour from one read costs
// more than it saves: a photograph's runs are short, and the test mispredicts.)
// Misses are
// gathered, a run of one colour once, take the whole path together and fill
// their slots.
RgbaCorrection::MemoSeen RgbaCorrection::CorrectThroughMemo(const uint8_t* in, uint8_t* out, int32_t n,
                                                            const CorrectionSetting& setting, uint64_t* slots,
                                                            Scratch& s) const {
  const uint64_t key = ColourMemo::KeyOf(setting.tag);
  for (int32_t j = 0; j < n; ++j) s.places[j] = ColourMemo::SlotIndex(Load(in + 4 * j));
  int32_t page_changes = 0;
  for (int32_t j = 1; j < n; ++j) page_changes += (s.places[j] ^ s.places[j - 1]) >> ColourMemo::kSlotsPerPageLog2 != 0;
  for (int32_t j = 0; j < std::min(n, kReadAhead); ++j) __builtin_prefetch(slots + s.places[j]);
  int32_t m = 0;
  int32_t q = 0;
  int32_t empty = 0;
  for (int32_t j = 0; j < n; ++j) {
    if (j + kReadAhead < n) __builtin_prefetch(slots + s.places[j + kReadAhead]);
    const uint32_t pixel = Load(in + 4 * j);
    const uint64_t word = ColourMemo::Load(slots + s.places[j]);
    if ((word & kKeyMask) == key) {
      Store(out + 4 * j, (static_cast<uint32_t>(word) & kColourMask) | (pixel & kAlphaMask));
    } else {
      empty += word == 0;
      if (m == 0 || ((pixel ^ s.colours[m - 1]) & kColourMask) != 0) s.colours[m++] = pixel;
      s.places[q] = static_cast<uint32_t>(j);  // q <= j: that slot has been read
      s.owners[q] = static_cast<uint32_t>(m - 1);
      ++q;
    }
  }
  const MemoSeen seen{n - empty, page_changes};
  if (m == 0) return seen;
  auto* colour_bytes = reinterpret_cast<uint8_t*>(s.colours);
  CorrectPixels(colour_bytes, colour_bytes, m, s.yc);
  for (int32_t k = 0; k < q; ++k) {
    const uint32_t done = s.colours[s.owners[k]] & kColourMask;
    // A miss's place in the input still holds its colour and alpha, also in
    // place: only hits have been written so far.
    const uint32_t given = Load(in + 4 * s.places[k]);
    ColourMemo::Store(slots + ColourMemo::SlotIndex(given), key | done);
    Store(out + 4 * s.places[k], done | (given & kAlphaMask));
  }
  return seen;
}
