#pragma once

#include <windows.h>

#include <string>

// A fresh instance of a plug-in DLL, its C library heap calls (malloc,
// calloc, realloc, through its import table) counted and, from the K-th on,
// refused, as an exhausted heap refuses them. Loaded from a copy of its own,
// so that its state is new whatever the test host loaded before; the copy is
// unloaded and deleted on destruction.
class RefusedHeapModule {
 public:
  RefusedHeapModule(const char* path, const char* copy_name);
  ~RefusedHeapModule();
  RefusedHeapModule(const RefusedHeapModule&) = delete;
  RefusedHeapModule& operator=(const RefusedHeapModule&) = delete;

  // Null when the copy cannot be made or loaded, or its imports do not name
  // the C library's malloc, calloc and realloc.
  HMODULE handle() const { return handle_; }

  // From the k-th call counted from now on every one fails; 0: none fails.
  static void RefuseFrom(long k);
  // The calls counted since the last RefuseFrom, refused or not.
  static long Calls();

 private:
  std::string copy_;
  HMODULE handle_ = nullptr;
};
