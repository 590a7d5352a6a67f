#include "chroma_rotator.h"

#include <utility>

#include "frame_rotation.h"

ChromaRotator::ChromaRotator(const DirectStepKernel& kernel, TableMemory memory)
    : kernel_(&kernel), memory_(memory) {}

ChromaRotator::~ChromaRotator() { ReleaseRotationCache(); }

ChromaRotator::ChromaRotator(ChromaRotator&& other) noexcept
    : setting_(other.setting_),
      kernel_(other.kernel_),
      memory_(other.memory_),
      table_(std::exchange(other.table_, nullptr)) {}

ChromaRotator& ChromaRotator::operator=(ChromaRotator&& other) noexcept {
  if (this != &other) {
    ReleaseRotationCache();
    setting_ = other.setting_;
    kernel_ = other.kernel_;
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
  ::RotateFrameChroma(view, setting_, table_, kernel_->rotate_pixels);
}
