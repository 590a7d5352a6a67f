#pragma once

#include <cstddef>
#include <utility>

#include "core/platform/table_memory.h"

// One block of a TableMemory, given back with its own size when dropped:
// what every memo and table holds its memory by. Empty when the memory could
// not be had.
class TableBlock {
 public:
  TableBlock() = default;
  TableBlock(const TableMemory& memory, std::size_t bytes)
      : memory_(memory), block_(memory.allocate(bytes)), bytes_(block_ != nullptr ? bytes : 0) {}
  ~TableBlock() {
    if (block_ != nullptr) memory_.release(block_, bytes_);
  }
  TableBlock(TableBlock&& other) noexcept
      : memory_(other.memory_), block_(std::exchange(other.block_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}
  TableBlock& operator=(TableBlock&& other) noexcept {
    std::swap(memory_, other.memory_);
    std::swap(block_, other.block_);
    std::swap(bytes_, other.bytes_);
    return *this;
  }

  explicit operator bool() const { return block_ != nullptr; }
  template <typename T>
  T* as() const {
    return static_cast<T*>(block_);
  }

 private:
  TableMemory memory_{};
  void* block_ = nullptr;
  std::size_t bytes_ = 0;
};
