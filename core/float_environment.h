#pragma once

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#define QUENLOR_FLOAT_ENV_X86 1
#elif defined(__aarch64__)
#define QUENLOR_FLOAT_ENV_ARM64 1
#else
#include <cfenv>
#endif

// The floating-point state every result is exact in: round to nearest,
// denormals kept (no flush to zero, none read as zero), every exception
// masked. Made for the scope of an entry point that computes pixels or a
// setting, and the caller's own state given back on leaving: a host thread
// that rounds toward zero for its own work (or traps on inexact results) then
// neither changes our bytes nor finds its state changed. Costs a read of the
// control register and, only where the caller's differs, two writes.
class ExactFloatEnvironment {
 public:
  ExactFloatEnvironment() {
#if defined(QUENLOR_FLOAT_ENV_X86)
    mxcsr_ = _mm_getcsr();
    // The low six bits are the caller's sticky flags, kept as they are.
    if ((mxcsr_ & kMxcsrControl) != kExactMxcsr) _mm_setcsr((mxcsr_ & ~kMxcsrControl) | kExactMxcsr);
#if defined(__i386__)
    // On 32-bit x86 doubles are returned through the x87 stack; its control
    // word is made the default too, so that no mask the caller cleared traps.
    __asm__ volatile("fnstcw %0" : "=m"(x87_));
    if (x87_ != kExactX87) {
      const uint16_t exact = kExactX87;
      __asm__ volatile("fldcw %0" : : "m"(exact));
    }
#endif
#elif defined(QUENLOR_FLOAT_ENV_ARM64)
    __asm__ volatile("mrs %0, fpcr" : "=r"(fpcr_));
    // Rounding mode, flush-to-zero (both sizes), default NaN and the trap
    // enables all zero: the state a thread starts in.
    if (fpcr_ != 0) __asm__ volatile("msr fpcr, %0" : : "r"(uint64_t{0}));
#else
    std::fegetenv(&env_);
    std::fesetenv(FE_DFL_ENV);
#endif
  }

  ~ExactFloatEnvironment() {
#if defined(QUENLOR_FLOAT_ENV_X86)
#if defined(__i386__)
    if (x87_ != kExactX87) __asm__ volatile("fldcw %0" : : "m"(x87_));
#endif
    // Its word exactly, flags as they were; where it was ours already, the
    // flags our work raised stay, as after any call.
    if ((mxcsr_ & kMxcsrControl) != kExactMxcsr) _mm_setcsr(mxcsr_);
#elif defined(QUENLOR_FLOAT_ENV_ARM64)
    if (fpcr_ != 0) __asm__ volatile("msr fpcr, %0" : : "r"(fpcr_));
#else
    std::fesetenv(&env_);
#endif
  }

  ExactFloatEnvironment(const ExactFloatEnvironment&) = delete;
  ExactFloatEnvironment& operator=(const ExactFloatEnvironment&) = delete;

 private:
#if defined(QUENLOR_FLOAT_ENV_X86)
  // Rounding control, flush to zero, denormals are zero and the six masks.
  static constexpr unsigned kMxcsrControl = 0xFFC0;
  static constexpr unsigned kExactMxcsr = 0x1F80;
  unsigned mxcsr_;
#if defined(__i386__)
  // Every exception masked, 64-bit precision, round to nearest.
  static constexpr uint16_t kExactX87 = 0x037F;
  uint16_t x87_;
#endif
#elif defined(QUENLOR_FLOAT_ENV_ARM64)
  uint64_t fpcr_;
#else
  std::fenv_t env_;
#endif
};
