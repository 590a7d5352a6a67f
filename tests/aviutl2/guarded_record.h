#pragma once

#include <windows.h>

#include <new>

// A host record placed at the very end of a page, before a page that may not
// be touched: a plug-in reading one byte past what the host hands over faults
// there, and the test host's handler names the record (WatchGuardPages).
void WatchGuardPages();
void NameGuardPage(const void* page, const char* record);

template <typename Record>
class GuardedRecord {
 public:
  explicit GuardedRecord(const char* name) {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    page_ = system.dwPageSize;
    base_ = static_cast<char*>(VirtualAlloc(nullptr, 2 * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old;
    VirtualProtect(base_ + page_, page_, PAGE_NOACCESS, &old);
    NameGuardPage(base_ + page_, name);
    record_ = new (base_ + page_ - sizeof(Record)) Record{};
  }
  ~GuardedRecord() {
    NameGuardPage(base_ + page_, nullptr);
    VirtualFree(base_, 0, MEM_RELEASE);
  }
  GuardedRecord(const GuardedRecord&) = delete;
  GuardedRecord& operator=(const GuardedRecord&) = delete;

  Record* get() { return record_; }
  Record* operator->() { return record_; }

 private:
  std::size_t page_;
  char* base_;
  Record* record_;
};
