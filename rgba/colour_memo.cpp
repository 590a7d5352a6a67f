#include "colour_memo.h"

#include <new>

namespace {

// The process's memo: held by the corrections, not by this pointer, so that
// it goes when the last of them does.
std::mutex g_shared_lock;
std::weak_ptr<ColourMemo> g_shared;

}  // namespace

ColourMemo::~ColourMemo() {
  if (uint64_t* slots = slots_.load()) memory_.release(slots, kBytes);
}

std::shared_ptr<ColourMemo> ColourMemo::Shared() {
  const std::lock_guard<std::mutex> hold(g_shared_lock);
  std::shared_ptr<ColourMemo> memo = g_shared.lock();
  if (!memo) {
    memo.reset(new (std::nothrow) ColourMemo());
    g_shared = memo;
  }
  return memo;
}

uint64_t* ColourMemo::Slots() {
  if (uint64_t* slots = slots_.load(std::memory_order_acquire)) return slots;
  const std::lock_guard<std::mutex> hold(making_);
  uint64_t* slots = slots_.load(std::memory_order_relaxed);
  if (slots == nullptr) {
    slots = static_cast<uint64_t*>(memory_.allocate(kBytes));
    slots_.store(slots, std::memory_order_release);
  }
  return slots;
}
