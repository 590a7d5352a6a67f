#include "rgba_correction.h"

#include <bit>
#include <cstring>
#include <new>

#include "rgba_yc.h"

namespace {

// A pixel read as one 32-bit word: where its colour bytes and its alpha lie.
constexpr bool kLittle = std::endian::native == std::endian::little;
constexpr uint32_t kAlphaMask = kLittle ? 0xFF000000u : 0x000000FFu;
constexpr uint32_t kColourMask = ~kAlphaMask;
constexpr int kAlphaShift = kLittle ? 24 : 0;

uint32_t Load(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void Store(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// A colour's slot: the low nibbles of R, G and B, then their high nibbles, so
// that each 16 KiB of the memo holds one 16 x 16 x 16 block of neighbouring
// colours. A picture's colours cluster: it touches few pages and its lookups
// stay within few of them, which is what makes the memo fast. Shifts and masks
// only, so that the compiler computes a row of them several at a time.
uint32_t SlotIndex(uint32_t pixel) {
  const uint32_t rgb = kLittle ? pixel & kColourMask : pixel >> 8;  // the colour in the low 24 bits
  const uint32_t lo = rgb & 0x0F0F0Fu, hi = (rgb >> 4) & 0x0F0F0Fu;
  const uint32_t lo12 = ((lo | lo >> 4) & 0xFFu) | ((lo >> 8) & 0xF00u);
  const uint32_t hi12 = ((hi | hi >> 4) & 0xFFu) | ((hi >> 8) & 0xF00u);
  return lo12 | hi12 << 12;
}

}  // namespace

std::unique_ptr<RgbaCorrection> RgbaCorrection::Create(int64_t width, const DirectStepKernel& kernel,
                                                       TableMemory table_memory, TableMemory memo_memory) {
  if (width < 1 || width > kMaxSide) return nullptr;
  std::unique_ptr<PIXEL_YC[]> yc(new (std::nothrow) PIXEL_YC[width]);
  std::unique_ptr<uint32_t[]> misses(new (std::nothrow) uint32_t[3 * width]);
  if (!yc || !misses) return nullptr;
  return std::unique_ptr<RgbaCorrection>(new (std::nothrow) RgbaCorrection(
      static_cast<int32_t>(width), kernel, table_memory, memo_memory, std::move(yc), std::move(misses)));
}

RgbaCorrection::RgbaCorrection(int32_t width, const DirectStepKernel& kernel, TableMemory table_memory,
                               TableMemory memo_memory, std::unique_ptr<PIXEL_YC[]> yc,
                               std::unique_ptr<uint32_t[]> misses)
    : width_(width),
      rows_(RgbaRowFormFor(kernel)),
      rotator_(kernel, table_memory),
      memo_(memo_memory),
      yc_(std::move(yc)),
      misses_(std::move(misses)) {
  SetTag(0);
}

void RgbaCorrection::SetTag(int16_t tag) { rotator_.SetSetting(CorrectionSettingOfTag(tag)); }

void RgbaCorrection::CorrectFrame(const uint8_t* in, uint8_t* out, int64_t height) {
  // The colour memo serves every colour met before; behind it the rotator's
  // table would save a little of the first frame and cost more than that to
  // make (96 MiB to clear and mark), so the table stands in only while the
  // memo cannot be had.
  memo_.Ensure();
  // Taking a stamp may start the memo afresh, in a block that may not be had.
  const uint32_t stamp = memo_.slots() != nullptr ? memo_.StampOf(tag()) : 0;
  if (memo_.slots() == nullptr) {
    rotator_.EnsureRotationCache();
  } else {
    rotator_.ReleaseRotationCache();
  }
  const size_t row_bytes = static_cast<size_t>(width_) * 4;
  if (memo_.slots() != nullptr) {
    for (int64_t i = 0; i < height; ++i) CorrectRowThroughMemo(in + i * row_bytes, out + i * row_bytes, stamp);
  } else {
    for (int64_t i = 0; i < height; ++i) CorrectPixels(in + i * row_bytes, out + i * row_bytes, width_);
  }
}

// The whole path on n pixels in a row: to YC, through the rotator, back.
void RgbaCorrection::CorrectPixels(const uint8_t* in, uint8_t* out, int32_t n) {
  rows_.to_yc(in, yc_.get(), n);
  rotator_.RotateFrameChroma(YcFrameView{yc_.get(), n, 1, n});
  rows_.to_rgba(yc_.get(), in, out, n);
}

// Hits are written at once. Misses are gathered, a run of one colour once (a
// first frame meets every colour as a miss), take the whole path together and
// fill their slots.
void RgbaCorrection::CorrectRowThroughMemo(const uint8_t* in, uint8_t* out, uint32_t stamp) {
  uint32_t* slots = memo_.slots();
  uint32_t* colours = misses_.get();              // the missed colours
  uint32_t* places = misses_.get() + width_;      // every slot, then every missed pixel's column
  uint32_t* owners = misses_.get() + 2 * width_;  // and its colour among them
  const uint32_t stamp_bits = stamp << kAlphaShift;
  const int32_t width = width_;
  // The slots first, all at once; then one read each, which the processor can
  // have many of in flight.
  for (int32_t j = 0; j < width; ++j) places[j] = SlotIndex(Load(in + 4 * j));
  int32_t m = 0;
  int32_t q = 0;
  for (int32_t j = 0; j < width; ++j) {
    const uint32_t pixel = Load(in + 4 * j);
    const uint32_t slot = slots[places[j]];
    if ((slot & kAlphaMask) == stamp_bits) {
      Store(out + 4 * j, (slot & kColourMask) | (pixel & kAlphaMask));
    } else {
      if (m == 0 || ((pixel ^ colours[m - 1]) & kColourMask) != 0) colours[m++] = pixel;
      places[q] = static_cast<uint32_t>(j);  // q <= j: that slot has been read
      owners[q] = static_cast<uint32_t>(m - 1);
      ++q;
    }
  }
  if (m == 0) return;
  auto* colour_bytes = reinterpret_cast<uint8_t*>(colours);
  CorrectPixels(colour_bytes, colour_bytes, m);
  for (int32_t k = 0; k < q; ++k) {
    const uint32_t done = colours[owners[k]] & kColourMask;
    // A miss's place in the input still holds its colour and alpha, also in
    // place: only hits have been written so far.
    const uint32_t given = Load(in + 4 * places[k]);
    slots[SlotIndex(given)] = done | stamp_bits;
    Store(out + 4 * places[k], done | (given & kAlphaMask));
  }
}
