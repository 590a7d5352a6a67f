#pragma once

// Floating-point states a host's thread may be left in by its own code (a
// filter that rounds toward zero for its float-to-int and does not restore
// it; a program that unmasks exceptions, as Delphi's do), for the test hosts
// to call the plug-ins in. Each entry point must give the same bytes in all of
// them and leave the thread in the state it found.

#include <cfenv>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

// The control bits of the thread's state, without the sticky flags: MXCSR's
// (with the x87 control word above them on 32-bit x86), FPCR on ARM64.
inline uint64_t FloatControlWord() {
#if defined(__x86_64__) || defined(__i386__)
  uint64_t word = _mm_getcsr() & 0xFFC0u;
#if defined(__i386__)
  uint16_t x87;
  __asm__ volatile("fnstcw %0" : "=m"(x87));
  word |= uint64_t{x87} << 16;
#endif
  return word;
#elif defined(__aarch64__)
  uint64_t fpcr;
  __asm__ volatile("mrs %0, fpcr" : "=r"(fpcr));
  return fpcr;
#else
  return static_cast<uint64_t>(std::fegetround());
#endif
}

struct CallerFloatState {
  const char* name;
  void (*enter)();  // puts the calling thread into the state
};

namespace caller_float_states {

inline void FlushDenormals() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_setcsr(_mm_getcsr() | 0x8040u);  // flush to zero, denormals are zero
#elif defined(__aarch64__)
  uint64_t fpcr;
  __asm__ volatile("mrs %0, fpcr" : "=r"(fpcr));
  __asm__ volatile("msr fpcr, %0" : : "r"(fpcr | (uint64_t{1} << 24)));  // FZ
#endif
}

inline void UnmaskExceptions() {
#if defined(__x86_64__) || defined(__i386__)
  // Invalid operation, division by zero and overflow trap, as in a Delphi
  // program; inexact, underflow and denormal stay masked.
  _mm_setcsr(_mm_getcsr() & ~0x0680u);
#endif
}

}  // namespace caller_float_states

inline const CallerFloatState kCallerFloatStates[] = {
    {"rounding toward zero", [] { std::fesetround(FE_TOWARDZERO); }},
    {"rounding up", [] { std::fesetround(FE_UPWARD); }},
    {"rounding down", [] { std::fesetround(FE_DOWNWARD); }},
    {"denormals flushed to zero", caller_float_states::FlushDenormals},
#if defined(__x86_64__) || defined(__i386__)
    {"exceptions unmasked", caller_float_states::UnmaskExceptions},
#endif
};

// Enters a state for its scope and gives the thread's own back after.
class InCallerFloatState {
 public:
  explicit InCallerFloatState(const CallerFloatState& state) : round_(std::fegetround()) {
#if defined(__x86_64__) || defined(__i386__)
    mxcsr_ = _mm_getcsr();
#elif defined(__aarch64__)
    __asm__ volatile("mrs %0, fpcr" : "=r"(fpcr_));
#endif
    state.enter();
    entered_ = FloatControlWord();
  }
  ~InCallerFloatState() {
    std::fesetround(round_);
#if defined(__x86_64__) || defined(__i386__)
    _mm_setcsr(mxcsr_);
#elif defined(__aarch64__)
    __asm__ volatile("msr fpcr, %0" : : "r"(fpcr_));
#endif
  }
  InCallerFloatState(const InCallerFloatState&) = delete;
  InCallerFloatState& operator=(const InCallerFloatState&) = delete;

  // Whether the thread is still in the state entered (a call gave it back).
  bool Kept() const { return FloatControlWord() == entered_; }
  uint64_t entered() const { return entered_; }

 private:
  int round_;
  uint64_t entered_;
#if defined(__x86_64__) || defined(__i386__)
  unsigned mxcsr_;
#elif defined(__aarch64__)
  uint64_t fpcr_;
#endif
};
