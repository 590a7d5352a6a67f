#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

// Committed private memory of this process, summed over its address space.
std::size_t CommittedPrivateBytes();

// Reserves free address space until no block of `block` bytes is left, as a
// long editing session's fragmented 32-bit process would; gives it back on
// destruction.
class AddressSpaceHog {
 public:
  explicit AddressSpaceHog(std::size_t block);
  ~AddressSpaceHog();
  AddressSpaceHog(const AddressSpaceHog&) = delete;
  AddressSpaceHog& operator=(const AddressSpaceHog&) = delete;

 private:
  std::vector<void*> reserved_;
};
