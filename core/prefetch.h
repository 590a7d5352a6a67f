#pragma once

// Asks for the cache line holding `address`, so that a read of it soon after
// does not wait on memory. A hint only: any address may be given,
// and where the compiler has no way to ask, nothing is asked.
inline void PrefetchForRead(const void* address) {
#if defined(__GNUC__)
  __builtin_prefetch(address, 0);
#else
  (void)address;
#endif
}
