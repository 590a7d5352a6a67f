/*
 * Turns a touch of a listed guard page into a named test failure. NameGuardPage keeps the list
 * under a lock; the fault handler searches it, prints the record's name and exits with status 3.
 * Other faults pass on to the next handler.
 */
#include "tests/aviutl2/guarded_record.h"

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace {

std::mutex g_pages_lock;
// Names are held as pointers, so each string must outlive its entry.
std::vector<std::pair<const char*, const char*>> g_pages;  // page start, record name

LONG CALLBACK OnFault(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* e = info->ExceptionRecord;
  if (e->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || e->NumberParameters < 2) return EXCEPTION_CONTINUE_SEARCH;
  const auto* address = reinterpret_cast<const char*>(e->ExceptionInformation[1]);
  std::lock_guard<std::mutex> lock(g_pages_lock);
  for (const auto& [page, name] : g_pages) {
    if (address >= page && address < page + 4096) {
      // The record ends where the page starts, so a fault at the page's first byte counts as 1.
      std::printf("FAILED: the plug-in touched %td bytes past the end of the host's %s\n", address - page + 1, name);
      std::fflush(stdout);
      ExitProcess(3);
    }
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void WatchGuardPages() { AddVectoredExceptionHandler(1, OnFault); }

void NameGuardPage(const void* page, const char* record) {
  std::lock_guard<std::mutex> lock(g_pages_lock);
  const auto* start = static_cast<const char*>(page);
  // Any old entry goes first, so a page is listed at most once; a null record only removes.
  for (auto it = g_pages.begin(); it != g_pages.end(); ++it) {
    if (it->first == start) {
      g_pages.erase(it);
      break;
    }
  }
  if (record) g_pages.emplace_back(start, record);
}
