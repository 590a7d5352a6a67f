#include "colour_memo.h"

#include <sys/mman.h>

#include <cstring>

namespace {

constexpr std::size_t kBytes = ColourMemo::kSlots * sizeof(uint32_t);

void* MapZeroed(std::size_t bytes) {
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return block == MAP_FAILED ? nullptr : block;
}

void Unmap(void* block) { munmap(block, kBytes); }

}  // namespace

TableMemory ColourMemo::OrdinaryPages() { return TableMemory{MapZeroed, Unmap}; }

ColourMemo::~ColourMemo() {
  if (slots_ != nullptr) memory_.release(slots_);
}

void ColourMemo::Ensure() {
  if (slots_ != nullptr) return;
  slots_ = static_cast<uint32_t*>(memory_.allocate(kBytes));
}

uint32_t ColourMemo::StampOf(int16_t tag) {
  uint8_t& stamp = stamp_of_tag_[tag + 32768];
  if (stamp == 0) {
    if (next_stamp_ > 255) {
      // Every stamp is taken: forget them all rather than let two tags share
      // one. A fresh block, not this one cleared, so that again only the pages
      // the colours touch get memory; it may not be had, and then the memo is
      // absent.
      memory_.release(slots_);
      slots_ = static_cast<uint32_t*>(memory_.allocate(kBytes));
      std::memset(stamp_of_tag_, 0, sizeof stamp_of_tag_);
      next_stamp_ = 1;
    }
    stamp = static_cast<uint8_t>(next_stamp_++);
  }
  return stamp;
}
