#pragma once

#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>

#include "platform/table_memory.h"

// The RGBA path's memo: one 64-bit slot for every RGB colour (128 MiB of
// address space, given memory only where colours touch it), each holding the
// colour the whole path made of it and the tag of the setting it was made
// under. A hit costs one read and skips both conversions and the rotation.
//
// One memo serves every correction of the process and every thread: a slot
// is written and read whole as one atomic word, so a reader sees either the
// old word or the new one, and both are right for their tag. The tag is kept
// whole, so slots of other settings simply miss and no mark ever runs out.
class ColourMemo {
 public:
  static constexpr uint32_t kSlots = 1u << 24;
  // 4 KiB pages of slots: what the system gives memory to at a time.
  static constexpr int kSlotsPerPageLog2 = 9;

  explicit ColourMemo(TableMemory memory = PlatformSparseMemory()) : memory_(memory) {}
  ~ColourMemo();
  ColourMemo(const ColourMemo&) = delete;
  ColourMemo& operator=(const ColourMemo&) = delete;

  // The process's memo, made on first use and given back when the last
  // holder lets go of it.
  static std::shared_ptr<ColourMemo> Shared();

  // The slots, made on the first call that needs them; null while no memory
  // can be had (asked for again on the next call).
  uint64_t* Slots();

  // Notes that a frame is corrected under the tag; whether one was before.
  bool MarkUsed(int16_t tag) {
    return used_[static_cast<uint16_t>(tag)].exchange(1, std::memory_order_relaxed) != 0;
  }

  // The slot of a colour whose bytes in memory are R, G, B (alpha ignored):
  // the low nibbles of R, G and B, then their high nibbles, so that each
  // 32 KiB of the memo holds one 16 x 16 x 16 block of neighbouring colours.
  // A picture's colours cluster: it touches few pages and its lookups stay
  // within few of them. Shifts and masks only, so that the compiler computes
  // a row of them several at a time.
  static uint32_t SlotIndex(uint32_t pixel) {
    const uint32_t rgb = std::endian::native == std::endian::little ? pixel & 0x00FFFFFFu : pixel >> 8;
    const uint32_t lo = rgb & 0x0F0F0Fu, hi = (rgb >> 4) & 0x0F0F0Fu;
    const uint32_t lo12 = ((lo | lo >> 4) & 0xFFu) | ((lo >> 8) & 0xF00u);
    const uint32_t hi12 = ((hi | hi >> 4) & 0xFFu) | ((hi >> 8) & 0xF00u);
    return lo12 | hi12 << 12;
  }

  // What a slot holds: the colour's bytes as a pixel of alpha 0 in the low
  // 32 bits, and above them the key of the tag, which a never-filled slot
  // (zero) cannot match.
  static uint64_t KeyOf(int16_t tag) { return uint64_t{0x10000u | static_cast<uint16_t>(tag)} << 32; }
  static uint64_t Load(uint64_t* slot) { return std::atomic_ref<uint64_t>(*slot).load(std::memory_order_relaxed); }
  static void Store(uint64_t* slot, uint64_t word) {
    std::atomic_ref<uint64_t>(*slot).store(word, std::memory_order_relaxed);
  }

 private:
  static constexpr std::size_t kBytes = std::size_t{kSlots} * sizeof(uint64_t);

  TableMemory memory_;
  std::atomic<uint64_t*> slots_{nullptr};
  std::atomic<uint8_t> used_[1 << 16] = {};  // by the tag's 16 bits
};
