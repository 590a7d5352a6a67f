#pragma once

#include <cstdint>

#include "platform/table_memory.h"

// The effect's own memo in front of the core: one 32-bit slot for every RGB
// colour (64 MiB), holding the colour the whole path gave it and, in the byte
// where the frame has alpha, the stamp of the setting it was made under. A hit
// costs one read and skips both conversions and the core. Stamps 1..255 are
// handed out to tags as they come; a tag met again keeps its stamp and so its
// slots. When they run out the memo starts afresh in a new block. Stamp 0 marks a slot never
// filled (the block comes zeroed).
class ColourMemo {
 public:
  static constexpr uint32_t kSlots = 1u << 24;

  explicit ColourMemo(TableMemory memory = OrdinaryPages()) : memory_(memory) {}

  // Zeroed memory in ordinary pages, which the kernel only provides where the
  // memo is touched: a picture's colours fill a small part of it, and huge
  // pages would make the first frame clear all 64 MiB.
  static TableMemory OrdinaryPages();
  ~ColourMemo();
  ColourMemo(const ColourMemo&) = delete;
  ColourMemo& operator=(const ColourMemo&) = delete;

  // Makes the memo if it is absent; it stays absent when no memory can be had.
  void Ensure();
  // The slots, or null while the memo is absent.
  uint32_t* slots() { return slots_; }
  // The stamp of a tag's slots (needs the memo present). Starting afresh takes
  // a new block, so the memo may be absent afterwards.
  uint32_t StampOf(int16_t tag);

 private:
  TableMemory memory_;
  uint32_t* slots_ = nullptr;
  uint8_t stamp_of_tag_[1 << 16] = {};  // by tag + 32768; 0: none yet
  uint32_t next_stamp_ = 1;
};
