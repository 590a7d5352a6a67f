// Linked into each Windows DLL: where the statically linked C++ runtime's
// defaults would take the host down or keep its memory.

#include <cstdlib>
#include <new>

namespace __gnu_cxx {
void __freeres() noexcept;  // libstdc++'s own: gives back the exceptions' emergency pool
}

// The runtime's nothrow forms call the throwing one and catch. With the heap
// exhausted the exception needs memory itself, falls to the emergency pool,
// whose lock (made on its first use by winpthreads) needs memory too, and
// each failure raises another until the stack runs out. These never raise.
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return std::malloc(bytes != 0 ? bytes : 1); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept { return std::malloc(bytes != 0 ? bytes : 1); }

namespace {

// The emergency pool (73 KiB on 64 bits) is taken when the module loads and
// by default never given back: hosts unload and load plug-ins again each
// time users rescan them. Given back as the module's statics go.
struct EmergencyPoolRelease {
  ~EmergencyPoolRelease() { __gnu_cxx::__freeres(); }
} g_emergency_pool_release;

}  // namespace
