#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

#include "planar/chroma_mapping.h"
#include "core/correction_setting.h"
#include "core/cpu_level.h"
#include "planar/dense_chroma_table.h"
#include "yc/host_pair_memo.h"
#include "core/pixel_yc.h"
#include "core/platform/table_memory.h"
#include "threads/slice_runner.h"

// One chroma component of a frame as a host lays it out: sample k of row j
// at data + j * stride + k * step bytes. A plane of its own has a step of one
// sample (1 byte at 8 bits, 2 above); interleaved chroma (NV12, NV21, P010)
// two, with cr one sample beside cb or before it.
struct ChromaPlane {
  uint8_t* data;
  std::ptrdiff_t stride;
  std::size_t step;
};

// A frame's chroma: cb and cr of width x height samples each, bytes at 8 bits
// and little-endian 16-bit words above. `shift` says where the sample sits in
// its word: 0 for the low bits; P010's 10 bits are the word's top ones (shift
// 6), and the bits below them are written 0.
struct ChromaFrame {
  ChromaPlane cb;
  ChromaPlane cr;
  std::size_t width;
  std::size_t height;
  int shift = 0;
};

// The correction of planar YUV frames, for any host that holds 8- to 16-bit
// chroma planes: each (cb, cr) sample pair mapped to the host's chroma,
// rotated exactly as RotateChroma does, and mapped back. 8 to 10 bits go
// through a dense table of every sample pair, filled whole on the first frame
// at a setting that has at least as many pairs as the table, or else on its
// second (a setting that changes every frame is computed pair by pair); 11 to
// 16 bits through the host pairs' memo (the host-YC layer's HostPairMemo),
// filled as pairs are met, while it stays small enough to live in the caches
// (HostPairMemo::WorthKeeping).
// Without either (none asked for, or no memory for one) every pair takes the
// direct step; the output is the same bytes every way, on any number of
// threads. The setting lives in the one direct step, which the table's fill
// and the memo's misses use too.
//
// The table's or memo's memory is all taken when the correction is made, or
// when the setting changes, on the calling thread; the host lends its threads
// (SliceRunner) to each call, and the work on them takes no memory. The host
// may make its threads after the correction, with what memory is left.
//
// One frame at a time: a call holds the object's lock, so that two host
// threads calling at once (on two frames, or on two parts of one) wait for
// each other rather than fill the table or give the memo back under each
// other. A host whose threads share one frame lends them as the SliceRunner.
class PlanarCorrection {
 public:
  PlanarCorrection(int bits, const CorrectionSetting& setting, CpuLevel level, bool use_memo,
                   const TableMemory& memory = PlatformTableMemory());
  PlanarCorrection(const PlanarCorrection&) = delete;
  PlanarCorrection& operator=(const PlanarCorrection&) = delete;

  // The setting for the frames from now on (a keyframed angle): the table is
  // filled again, the memo begun again, when they are next needed.
  void SetSetting(const CorrectionSetting& setting);

  // Corrects in's chroma into out's, which may be the same samples (in place)
  // or others with strides and steps of their own; the same width, height and
  // shift. A sample above the depth's maximum is read as the maximum; returns
  // how many there were.
  uint64_t CorrectChroma(const ChromaFrame& in, const ChromaFrame& out, SliceRunner& threads);

  // Corrects `samples` cb and as many cr samples in place, each plane one run
  // of samples with nothing between them.
  uint64_t CorrectPlanes(uint8_t* cb, uint8_t* cr, std::size_t samples, SliceRunner& threads);

  int bits() const { return bits_; }
  int16_t tag() const { return tag_; }

 private:
  struct SliceTally {
    uint64_t above = 0;
    std::size_t filled = 0;
  };
  template <bool kWide, bool kContiguous, typename Part>
  SliceTally CorrectRun(const Part& part, int shift, std::size_t n);
  bool TableReadyFor(std::size_t pairs, SliceRunner& threads);

  std::mutex lock_;
  int bits_;
  int16_t tag_;
  CpuLevel level_;
  TableMemory memory_;
  DirectStep direct_step_;
  ChromaMapping mapping_;
  std::optional<DenseChromaTable> dense_;
  bool dense_current_ = false;  // filled under the setting now in force
  int frames_at_setting_ = 0;
  std::optional<HostPairMemo> host_memo_;
  std::size_t memo_filled_ = 0;
};
