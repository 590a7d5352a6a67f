#pragma once

#include <cstdint>

#include "core/cpu_level.h"

// What a walk through the memo met: in-range pixels whose slot held the
// current tag (or that repeated the pixel just missed), in-range pixels that
// missed and filled their slot, and pixels outside the memo's range.
struct MemoCounts {
  int64_t hits = 0;
  int64_t misses = 0;
  int64_t outside = 0;

  int64_t pixels() const { return hits + misses + outside; }
  MemoCounts& operator+=(const MemoCounts& more) {
    hits += more.hits;
    misses += more.misses;
    outside += more.outside;
    return *this;
  }
};

// What one pixel costs, in picoseconds, at one CPU level of the 32-bit
// plug-in (its test host's --memo bench, 1080p, one thread): a hit, a miss
// (the direct step, the slot read and filled), a pixel outside the memo taken
// through the walk, and the direct step alone.
struct MemoCosts {
  int32_t hit;
  int32_t miss;
  int32_t outside;
  int32_t direct;
  // Whether the walk is timed too (below). Not at the reference level, whose
  // direct step is so slow that only a frame of misses alone loses, which its
  // counts show; timed, its windows of a new setting's first misses would
  // look like a loss that the rest of the frame makes good.
  bool timed;
};
MemoCosts MemoCostsFor(CpuLevel level);

// Whether pixels met as in `counts` cost less through the memo than `limit`
// times what the direct step alone costs them. Empty counts pay.
bool MemoPays(const MemoCounts& counts, const MemoCosts& costs, int32_t limit = 1);

// How a frame's walk uses a present memo: as measured (below), every
// in-range pixel through it (the memo's own rule), or none (the direct step
// alone; the memo stays made). The pixels are the same every way.
enum class MemoUse : uint8_t { kMeasured, kEveryPixel, kNone };

// How a walk may use the memo: MemoUse, the level's costs, and whether the
// previous frame's memo paid.
struct MemoPlan {
  MemoUse use = MemoUse::kEveryPixel;
  MemoCosts costs{};
  bool trusted = true;
};

// The measured walk: a frame starts through the memo and judges its counts a
// window of rows at a time. The first window is a probe: after a frame whose
// memo paid, the frame leaves the memo only where a window costs more than
// kClearLoss times the direct step (a new setting's first rows miss more than
// the rest of the frame will); after one whose memo did not pay, where it
// costs more than the direct step at all. The rest of a frame that left the
// memo takes the direct step, and the next frame probes again, so a mistake
// costs at most one window a frame.
inline constexpr int32_t kClearLoss = 2;
// A window: about 1/1024 of the frame's pixels (a 1080p row), and never fewer
// than kLeastWindowPixels, so that a few pixels of one colour decide nothing.
inline constexpr int64_t kLeastWindowPixels = 1024;
inline int64_t MemoWindowPixels(int64_t frame_pixels) {
  const int64_t share = frame_pixels / 1024;
  return share > kLeastWindowPixels ? share : kLeastWindowPixels;
}

// Where slots are far apart in the memo (thousands of colours at random, film
// grain) each hit or miss waits on memory and costs more than the counts'
// price: so one window takes the direct step alone and is timed, and the
// windows through the memo after it are timed too, kLeastTimedWindows at a
// time: when they together took longer a pixel than the direct window by more
// than 1/8 and missed nearly as often as the block before, the walk leaves the
// memo, and at once when a block so far took more than kClearLoss times as
// long. The direct window comes after the first
// kWindowsBeforeDirect windows, and the timed ones after it: a frame's first
// rows find their slots out of the caches (the frame itself was written
// meanwhile) and run at the direct step's speed even on a photograph. Windows
// with misses are timed as well: noise's and grain's misses, far apart, cost
// more than a photograph's, at which the counts price them.
inline constexpr int kWindowsBeforeDirect = 4;
inline constexpr int kLeastTimedWindows = 8;

// The judge of one frame's windows, or of the part one thread walks. Times
// are in any one clock's ticks: only their ratio counts.
class MemoJudge {
 public:
  // `trusted`: the previous frame's memo paid.
  MemoJudge(const MemoCosts& costs, bool trusted) : costs_(costs), trusted_(trusted) {}

  // Takes a window walked through the memo and the ticks it took; false when
  // the rest of the frame is to take the direct step.
  bool KeepsMemoAfter(const MemoCounts& window, uint64_t ticks) {
    walked_ += window;
    ++windows_;
    if (!costs_.timed) return KeepsUntimedMemoAfter(window);
    kept_ = MemoPays(window, costs_, trusted_ ? kClearLoss : 1);
    // Past the probe the frame has shown its kind: only a clear loss leaves.
    trusted_ = true;
    if (kept_ && costs_.timed && direct_pixels_ > 0) {
      timed_ticks_ += ticks;
      timed_pixels_ += window.pixels();
      // A clear loss leaves at once (every pair distinct and far apart costs
      // several times the direct step).
      if (timed_ticks_ * direct_pixels_ > kClearLoss * direct_ticks_ * timed_pixels_) kept_ = false;
      // Judged kLeastTimedWindows at a time, so that a frame that turns
      // slower halfway is found there.
      timed_misses_ += static_cast<uint64_t>(window.misses);
      if (++timed_windows_ == kLeastTimedWindows && kept_) {
        // ticks a pixel through the memo against 9/8 of the direct step's,
        // multiplied out; a block slower than that still keeps the memo
        // while its share of misses fell by an eighth since the block
        // before: pairs met for the first time, which the rows after it hit.
        const bool slower = 8 * timed_ticks_ * direct_pixels_ > 9 * direct_ticks_ * timed_pixels_;
        const bool warming = 8 * timed_misses_ * last_pixels_ < 7 * last_misses_ * timed_pixels_;
        kept_ = !slower || warming;
        last_misses_ = timed_misses_;
        last_pixels_ = timed_pixels_;
        timed_ticks_ = timed_pixels_ = timed_misses_ = 0;
        timed_windows_ = 0;
      }
    }
    return kept_;
  }

  // Untimed (the reference level): a frame that fills its slots mostly gains
  // there, and its first rows, which meet most pairs for the first time,
  // look like noise. So its counts are judged kLeastTimedWindows windows at a
  // time, and a block leaves only on a clear loss whose share of misses did
  // not fall by an eighth since the block before: every pair distinct.
  bool KeepsUntimedMemoAfter(const MemoCounts& window) {
    block_ += window;
    if (++timed_windows_ < kLeastTimedWindows) return kept_;
    const auto misses = static_cast<uint64_t>(block_.misses), pixels = static_cast<uint64_t>(block_.pixels());
    const bool warming = last_pixels_ == 0 || 8 * misses * last_pixels_ < 7 * last_misses_ * pixels;
    kept_ = warming || MemoPays(block_, costs_, kClearLoss);
    last_misses_ = misses;
    last_pixels_ = pixels;
    block_ = MemoCounts{};
    timed_windows_ = 0;
    return kept_;
  }

  // Whether the next window should take the direct step and be timed.
  bool WantsDirectWindow() const {
    return kept_ && costs_.timed && direct_pixels_ == 0 && windows_ >= kWindowsBeforeDirect;
  }
  void TimedDirectWindow(int64_t pixels, uint64_t ticks) {
    direct_pixels_ = static_cast<uint64_t>(pixels);
    direct_ticks_ = ticks;
    // The windows before it are the first block the timed ones are held to.
    last_misses_ = static_cast<uint64_t>(walked_.misses);
    last_pixels_ = static_cast<uint64_t>(walked_.pixels());
  }

  // The verdict for the next frame: the memo paid when it was kept to the
  // frame's end and all that went through it cost no more than the direct
  // step. `rest`: what the last, unjudged rows met.
  bool MemoPaid(const MemoCounts& rest) const {
    MemoCounts all = walked_;
    all += rest;
    return kept_ && MemoPays(all, costs_);
  }

 private:
  MemoCosts costs_;
  bool trusted_;
  bool kept_ = true;
  MemoCounts walked_;
  MemoCounts block_;
  uint64_t direct_pixels_ = 0, direct_ticks_ = 0;
  uint64_t timed_pixels_ = 0, timed_ticks_ = 0, timed_misses_ = 0;
  uint64_t last_pixels_ = 0, last_misses_ = 0;
  int windows_ = 0;
  int timed_windows_ = 0;
};

// A clock for the windows' times: the CPU's time-stamp counter on x86 (cheap
// beside a window's microseconds), the steady clock elsewhere.
uint64_t MemoTicks();
