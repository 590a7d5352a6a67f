#include "tests/common/windows/address_space.h"

std::size_t CommittedPrivateBytes() {
  std::size_t total = 0;
  MEMORY_BASIC_INFORMATION info;
  const char* address = nullptr;
  while (VirtualQuery(address, &info, sizeof info) == sizeof info) {
    if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) total += info.RegionSize;
    const char* next = static_cast<const char*>(info.BaseAddress) + info.RegionSize;
    if (next <= address) break;
    address = next;
  }
  return total;
}

AddressSpaceHog::AddressSpaceHog(std::size_t block) {
  // Halving from 1 GiB down to below `block`: once a stage no longer finds a
  // region of its size, none of at least `block` is left either, while the
  // small holes stay free for the rest of the process.
  for (std::size_t size = std::size_t{1} << 30; size * 2 > block; size /= 2) {
    while (void* p = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS)) reserved_.push_back(p);
  }
}

AddressSpaceHog::~AddressSpaceHog() {
  for (void* p : reserved_) VirtualFree(p, 0, MEM_RELEASE);
}
