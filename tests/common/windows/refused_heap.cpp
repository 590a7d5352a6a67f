/*
 * Makes chosen heap allocations of one loaded DLL fail. The constructor loads a temporary copy and
 * rewrites its import table, so that its malloc, calloc and realloc calls pass through counting
 * wrappers, which return null or forward to the original functions. Allocations made while the DLL
 * is loading come before the rewrite and are not counted. The counters and saved pointers are
 * global, so modules loaded this way share them.
 */
#include "tests/common/windows/refused_heap.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<long> g_calls{0};
std::atomic<long> g_refuse_from{0};

using MallocFn = void*(__cdecl*)(std::size_t);
using CallocFn = void*(__cdecl*)(std::size_t, std::size_t);
using ReallocFn = void*(__cdecl*)(void*, std::size_t);
// The C library's own, taken from the module's import table before it is changed.
MallocFn g_malloc = nullptr;
CallocFn g_calloc = nullptr;
ReallocFn g_realloc = nullptr;

// Calls are numbered from 1 and refusal lasts once begun: with a limit of 3, calls 1 and 2 go
// through and the third and later ones fail. A limit of 0 refuses nothing.
bool Refused() {
  const long call = ++g_calls;
  const long from = g_refuse_from.load();
  return from != 0 && call >= from;
}

void* __cdecl CountedMalloc(std::size_t bytes) { return Refused() ? nullptr : g_malloc(bytes); }
void* __cdecl CountedCalloc(std::size_t n, std::size_t size) { return Refused() ? nullptr : g_calloc(n, size); }
void* __cdecl CountedRealloc(void* block, std::size_t bytes) {
  // A realloc to zero bytes is a release, so it is forwarded without being counted or refused.
  return bytes != 0 && Refused() ? nullptr : g_realloc(block, bytes);
}

// Points the module's imports of the three at the counted ones; how many it changed.
int RedirectHeapImports(HMODULE module) {
  auto* base = reinterpret_cast<char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  int changed = 0;
  for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
    if (_stricmp(base + d->Name, "msvcrt.dll") != 0) continue;
    // The two tables run in parallel: this one still holds the import names, while the loader has
    // overwritten the other with function addresses.
    auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      // An import by ordinal has no name to compare.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const char* name = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name;
      void* const original = reinterpret_cast<void*>(slots->u1.Function);
      void* counted = nullptr;
      if (std::strcmp(name, "malloc") == 0) {
        g_malloc = reinterpret_cast<MallocFn>(original);
        counted = reinterpret_cast<void*>(CountedMalloc);
      } else if (std::strcmp(name, "calloc") == 0) {
        g_calloc = reinterpret_cast<CallocFn>(original);
        counted = reinterpret_cast<void*>(CountedCalloc);
      } else if (std::strcmp(name, "realloc") == 0) {
        g_realloc = reinterpret_cast<ReallocFn>(original);
        counted = reinterpret_cast<void*>(CountedRealloc);
      }
      if (counted == nullptr) continue;
      DWORD protection;
      // The loader may leave the import table read-only, so it is made writable for the change.
      // Returning 0 makes the constructor give up the module.
      if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection)) return 0;
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(counted);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
      ++changed;
    }
  }
  return changed;
}

}  // namespace

RefusedHeapModule::RefusedHeapModule(const char* path, const char* copy_name) {
  char folder[MAX_PATH];
  const DWORD n = GetTempPathA(MAX_PATH, folder);
  if (n == 0 || n >= MAX_PATH) return;
  copy_ = std::string(folder) + copy_name;
  if (!CopyFileA(path, copy_.c_str(), FALSE)) {
    // An empty name keeps the destructor from deleting a file that was not copied here.
    copy_.clear();
    return;
  }
  handle_ = LoadLibraryA(copy_.c_str());
  // Unless exactly three imports were redirected, the module is unloaded and handle_ stays null;
  // the destructor still deletes the copy.
  if (handle_ != nullptr && RedirectHeapImports(handle_) != 3) {
    FreeLibrary(handle_);
    handle_ = nullptr;
  }
  RefuseFrom(0);
}

RefusedHeapModule::~RefusedHeapModule() {
  // Refusal ends first so that the module's unload code can allocate, and the file can be deleted
  // only once it is unloaded.
  RefuseFrom(0);
  if (handle_ != nullptr) FreeLibrary(handle_);
  if (!copy_.empty()) DeleteFileA(copy_.c_str());
}

void RefusedHeapModule::RefuseFrom(long k) {
  // Refusal is off while the count is reset; otherwise an old count of 50 would already exceed a
  // new limit of 3.
  g_refuse_from = 0;
  g_calls = 0;
  g_refuse_from = k;
}

long RefusedHeapModule::Calls() { return g_calls.load(); }
