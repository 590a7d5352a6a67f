#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// How wide the fast code may go. One value selects every SIMD family (the
// direct step, the table hits, the RGBA rows), so that a forced level runs
// nothing wider anywhere. Each binding chooses it once and passes it down;
// the core never reads the environment.
enum class CpuLevel : uint8_t {
  kReference,  // the plain C++ forms only
  kSse2,       // the x86 baseline
  kAvx2,
  kNeon,  // the ARM64 baseline (Advanced SIMD)
};

// Every level this CPU runs, the reference first and the fastest last.
std::span<const CpuLevel> CpuLevels();
CpuLevel FastestCpuLevel();

// "reference", "sse2", "avx2", "neon".
const char* CpuLevelName(CpuLevel level);

// The level a QUENLOR_CPU value names, or the fastest when it is null or
// empty. Nullopt, with a one-line reason in *error, for a name that is
// unknown or not on this CPU.
std::optional<CpuLevel> ParseCpuLevel(const char* value, std::string* error);

// The same without the reason, taking no memory: for the plug-ins, whose host
// has nowhere to show one and may be out of memory when they start.
std::optional<CpuLevel> CpuLevelNamed(const char* value);
