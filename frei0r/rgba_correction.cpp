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

// Slots are ordered by the colour's bits interleaved (r0 g0 b0 r1 g1 b1 ...), so
// that each 4 KiB page holds a 16 x 8 x 8 block of neighbouring colours: a
// picture's colours cluster, so it touches few pages and its lookups stay
// within few of them, which is what makes the memo fast.
struct Interleave {
  uint32_t spread[3][256];
  constexpr Interleave() : spread{} {
    for (int c = 0; c < 3; ++c) {
      for (uint32_t v = 0; v < 256; ++v) {
        for (int k = 0; k < 8; ++k) spread[c][v] |= ((v >> k) & 1u) << (3 * k + c);
      }
    }
  }
};
constexpr Interleave kInterleave;

uint32_t ColourIndex(const uint8_t* rgba) {
  return kInterleave.spread[0][rgba[0]] | kInterleave.spread[1][rgba[1]] | kInterleave.spread[2][rgba[2]];
}

uint32_t Load(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void Store(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

}  // namespace

std::unique_ptr<RgbaCorrection> RgbaCorrection::Create(int64_t width, const DirectStepKernel& kernel,
                                                       TableMemory table_memory, TableMemory memo_memory) {
  if (width < 1 || width > kMaxSide) return nullptr;
  std::unique_ptr<PIXEL_YC[]> yc(new (std::nothrow) PIXEL_YC[width]);
  std::unique_ptr<uint32_t[]> misses(new (std::nothrow) uint32_t[2 * width]);
  if (!yc || !misses) return nullptr;
  return std::unique_ptr<RgbaCorrection>(new (std::nothrow) RgbaCorrection(
      static_cast<int32_t>(width), kernel, table_memory, memo_memory, std::move(yc), std::move(misses)));
}

RgbaCorrection::RgbaCorrection(int32_t width, const DirectStepKernel& kernel, TableMemory table_memory,
                               TableMemory memo_memory, std::unique_ptr<PIXEL_YC[]> yc,
                               std::unique_ptr<uint32_t[]> misses)
    : width_(width),
      rotator_(kernel, table_memory),
      memo_(memo_memory),
      yc_(std::move(yc)),
      misses_(std::move(misses)) {
  SetTag(0);
}

void RgbaCorrection::SetTag(int16_t tag) { rotator_.SetSetting(CorrectionSettingOfTag(tag)); }

void RgbaCorrection::CorrectFrame(const uint8_t* in, uint8_t* out, int64_t height) {
  rotator_.EnsureRotationCache();
  memo_.Ensure();
  const size_t row_bytes = static_cast<size_t>(width_) * 4;
  if (memo_.slots() != nullptr) {
    const uint32_t stamp = memo_.StampOf(tag());
    for (int64_t i = 0; i < height; ++i) CorrectRowThroughMemo(in + i * row_bytes, out + i * row_bytes, stamp);
  } else {
    for (int64_t i = 0; i < height; ++i) CorrectPixels(in + i * row_bytes, out + i * row_bytes, width_);
  }
}

// The whole path on n pixels in a row: to YC, through the rotator, back.
void RgbaCorrection::CorrectPixels(const uint8_t* in, uint8_t* out, int32_t n) {
  RgbaRowToYc(in, yc_.get(), n);
  rotator_.RotateFrameChroma(YcFrameView{yc_.get(), n, 1, n});
  YcRowToRgba(yc_.get(), in, out, n);
}

// Hits are written at once; misses are gathered, take the whole path together
// and fill their slots.
void RgbaCorrection::CorrectRowThroughMemo(const uint8_t* in, uint8_t* out, uint32_t stamp) {
  uint32_t* slots = memo_.slots();
  uint32_t* miss_pixels = misses_.get();
  uint32_t* miss_places = misses_.get() + width_;
  const uint32_t stamp_bits = stamp << kAlphaShift;
  const int32_t width = width_;
  int32_t m = 0;
  for (int32_t j = 0; j < width; ++j) {
    const uint32_t pixel = Load(in + 4 * j);
    const uint32_t slot = slots[ColourIndex(in + 4 * j)];
    if ((slot & kAlphaMask) == stamp_bits) {
      Store(out + 4 * j, (slot & kColourMask) | (pixel & kAlphaMask));
    } else {
      miss_pixels[m] = pixel;
      miss_places[m] = static_cast<uint32_t>(j);
      ++m;
    }
  }
  if (m == 0) return;
  auto* miss_bytes = reinterpret_cast<uint8_t*>(miss_pixels);
  CorrectPixels(miss_bytes, miss_bytes, m);
  for (int32_t k = 0; k < m; ++k) {
    const uint32_t done = miss_pixels[k];
    const uint32_t place = miss_places[k];
    // A miss's place in the input still holds its colour, also in place: only
    // hits have been written so far.
    slots[ColourIndex(in + 4 * place)] = (done & kColourMask) | stamp_bits;
    Store(out + 4 * place, done);
  }
}
