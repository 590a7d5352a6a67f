#pragma once

#include <cstdint>
#include <memory>

#include "chroma_rotator.h"
#include "colour_memo.h"
#include "pixel_yc.h"
#include "rgba_yc.h"
#include "platform/table_memory.h"

// The correction on frames of RGBA8888 bytes: each colour to the core's PIXEL_YC
// (rgba_yc.h), turned by this object's own ChromaRotator, and back; alpha
// passes through. A colour memo in front skips all three for colours met
// before under the same setting. It is made on the first frame and given back
// with the object; while it cannot be had, the rotator's own table stands in,
// and without either the output is the same. One object per effect instance:
// objects share nothing but read-only data.
class RgbaCorrection {
 public:
  // Null when the width is not 1..kMaxSide or its row buffers cannot be had.
  static std::unique_ptr<RgbaCorrection> Create(int64_t width, const DirectStepKernel& kernel = FastestDirectStep(),
                                                TableMemory table_memory = PlatformTableMemory(),
                                                TableMemory memo_memory = ColourMemo::OrdinaryPages());
  static constexpr int64_t kMaxSide = INT32_MAX / 4;

  void SetTag(int16_t tag);
  int16_t tag() const { return rotator_.setting().tag; }

  // Corrects height rows of the width given at Create, contiguous; in and out
  // may be the same frame.
  void CorrectFrame(const uint8_t* in, uint8_t* out, int64_t height);

  const ChromaRotator& rotator() const { return rotator_; }

 private:
  RgbaCorrection(int32_t width, const DirectStepKernel& kernel, TableMemory table_memory, TableMemory memo_memory,
                 std::unique_ptr<PIXEL_YC[]> yc, std::unique_ptr<uint32_t[]> misses);
  void CorrectRowThroughMemo(const uint8_t* in, uint8_t* out, uint32_t stamp);
  void CorrectPixels(const uint8_t* in, uint8_t* out, int32_t n);

  int32_t width_;
  const RgbaRowForm& rows_;  // follows the kernel, so QUENLOR_CPU reaches the whole path
  ChromaRotator rotator_;
  ColourMemo memo_;
  std::unique_ptr<PIXEL_YC[]> yc_;        // one row
  std::unique_ptr<uint32_t[]> misses_;    // three rows' worth: see CorrectRowThroughMemo
};
