#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

// The rows of one frame handed to whichever thread asks next, a few at a
// time, so that a thread that starts late or runs slow (the machine is
// shared) still finishes with the others; each row goes to exactly one claim.
// Lock-free and without any call into the system: a host's worker threads
// may run it where they may take no lock.
class RowClaims {
 public:
  struct Band {
    int32_t first;
    int32_t end;  // first == end once every row is claimed
  };

  explicit RowClaims(int32_t rows) : rows_(std::max(rows, 0)) {}
  RowClaims(const RowClaims&) = delete;
  RowClaims& operator=(const RowClaims&) = delete;

  // The next rows, at most `count` (at least 1) of them.
  Band Claim(int32_t count) {
    int32_t first = next_.load(std::memory_order_relaxed);
    int32_t end;
    do {
      // Counted up to rows_ and never past it, so that it cannot overflow.
      end = first + std::min(std::max(count, 1), rows_ - first);
    } while (first < rows_ && !next_.compare_exchange_weak(first, end, std::memory_order_relaxed));
    return first < rows_ ? Band{first, end} : Band{rows_, rows_};
  }

 private:
  const int32_t rows_;
  std::atomic<int32_t> next_{0};
};

// Rows per claim for `threads` threads on a frame of w x h: about four claims
// a thread, so that the last ones even out, and none under kClaimPixels.
inline constexpr int64_t kClaimPixels = 16384;
inline int32_t RowsPerClaim(int32_t w, int32_t h, int32_t threads) {
  const int64_t quarter = (int64_t{h} + 4 * int64_t{std::max(threads, 1)} - 1) / (4 * int64_t{std::max(threads, 1)});
  const int64_t least = (kClaimPixels + std::max(w, 1) - 1) / std::max(w, 1);
  return static_cast<int32_t>(std::clamp<int64_t>(std::max(quarter, least), 1, std::max(h, 1)));
}
