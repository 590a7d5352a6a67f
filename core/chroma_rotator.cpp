#include "chroma_rotator.h"

#include <utility>

#include "frame_rotation.h"

ChromaRotator::ChromaRotator(CpuLevel level, TableMemory memory)
    : level_(level), kernels_(RotationKernelsFor(level)), memory_(memory) {}

ChromaRotator::~ChromaRotator() { ReleaseRotationCache(); }

ChromaRotator::ChromaRotator(ChromaRotator&& other) noexcept
    : setting_(other.setting_),
      level_(other.level_),
      kernels_(other.kernels_),
      memory_(other.memory_),
      table_(std::exchange(other.table_, nullptr)) {}

ChromaRotator& ChromaRotator::operator=(ChromaRotator&& other) noexcept {
  if (this != &other) {
    ReleaseRotationCache();
    setting_ = other.setting_;
    level_ = other.level_;
    kernels_ = other.kernels_;
    memory_ = other.memory_;
    table_ = std::exchange(other.table_, nullptr);
  }
  return *this;
}

void ChromaRotator::EnsureRotationCache() {
  if (table_ == nullptr) table_ = MakeRotationCache(memory_);
}

void ChromaRotator::ReleaseRotationCache() {
  FreeRotationCache(table_, memory_);
  table_ = nullptr;
}

void ChromaRotator::RotateFrameChroma(const YcFrameView& view) {
  RotateFrameRows(view, setting_, table_, kernels_);
}
