#include "colour_memo.h"

#include <new>
#include <thread>

namespace {

// Nothing on these paths may throw or take a lock that needs memory: in the
// Windows DLLs an exception raised with the heap exhausted needs memory
// itself, as does a standard mutex's first lock, and each failure raises
// another until the stack runs out. So the process's memo is guarded by a spin
// lock (it is asked for only when a correction is made) and its slots are
// made without one.
std::atomic_flag g_shared_lock = ATOMIC_FLAG_INIT;
std::weak_ptr<ColourMemo> g_shared;  // held by the corrections, so it goes when the last of them does

class SharedLock {
 public:
  SharedLock() {
    while (g_shared_lock.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
  }
  ~SharedLock() { g_shared_lock.clear(std::memory_order_release); }
  SharedLock(const SharedLock&) = delete;
  SharedLock& operator=(const SharedLock&) = delete;
};

// Hands the shared pointer the block for its counts, taken beforehand: once
// it is had, making the pointer cannot fail.
constexpr std::size_t kCountsBytes = 64;

template <typename T>
struct PreparedBlock {
  using value_type = T;
  void* block;

  explicit PreparedBlock(void* prepared) : block(prepared) {}
  template <typename U>
  PreparedBlock(const PreparedBlock<U>& other) : block(other.block) {}  // NOLINT: rebinding, as allocators do

  T* allocate(std::size_t) {
    static_assert(sizeof(T) <= kCountsBytes, "the pointer's counts fit the prepared block");
    return static_cast<T*>(block);
  }
  void deallocate(T* p, std::size_t) { ::operator delete(p); }
  template <typename U>
  bool operator==(const PreparedBlock<U>& other) const {
    return block == other.block;
  }
};

}  // namespace

ColourMemo::~ColourMemo() {
  if (uint64_t* slots = slots_.load()) memory_.release(slots, kBytes);
}

std::shared_ptr<ColourMemo> ColourMemo::Shared() {
  const SharedLock hold;
  std::shared_ptr<ColourMemo> memo = g_shared.lock();
  if (!memo) {
    auto* made = new (std::nothrow) ColourMemo();
    void* counts = ::operator new(kCountsBytes, std::nothrow);
    if (made == nullptr || counts == nullptr) {
      delete made;
      ::operator delete(counts);
      return nullptr;
    }
    memo = std::shared_ptr<ColourMemo>(made, std::default_delete<ColourMemo>(), PreparedBlock<ColourMemo>(counts));
    g_shared = memo;
  }
  return memo;
}

uint64_t* ColourMemo::Slots() {
  if (uint64_t* slots = slots_.load(std::memory_order_acquire)) return slots;
  // Threads that come here at once each ask for a block; the first one kept
  // wins and the others give theirs back untouched.
  uint64_t* mine = static_cast<uint64_t*>(memory_.allocate(kBytes));
  if (mine == nullptr) return nullptr;
  uint64_t* kept = nullptr;
  if (slots_.compare_exchange_strong(kept, mine, std::memory_order_acq_rel, std::memory_order_acquire)) return mine;
  memory_.release(mine, kBytes);
  return kept;
}
