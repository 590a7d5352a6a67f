#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// How wide the fast code may go. One value selects every SIMD family (the
// direct step, the memo hits, the RGBA rows), so that a forced level runs
// nothing wider anywhere. Each binding chooses it once and passes it down;
// the core never reads the environment.
//
// The levels of an architecture form a ladder: each needs what the ones below
// it need, so the levels a CPU runs are the lowest few (cpu_level.cpp holds
// the ladder, one row a level). A level's architecture is the high four bits
// of its value, its rung the low four: a new level takes the next value of
// its architecture and nothing else moves.
enum class CpuLevel : uint8_t {
  kReference = 0x00,  // the plain C++ forms only, on every architecture
  kSse2 = 0x10,       // the x86 baseline
  kAvx2 = 0x11,
  kNeon = 0x20,  // the ARM64 baseline (Advanced SIMD)
};

// Whether `level` stands at or above `rung` on rung's ladder, the test by
// which a family takes its widest kernel at or below the level it is given
// (DirectStepFor in direct_step.cpp): a level that brings no kernel of its
// own to a family runs the one below it. Every level stands above the
// reference; a level of another architecture on none of this one's rungs.
constexpr bool AtLeast(CpuLevel level, CpuLevel rung) {
  const auto l = static_cast<uint8_t>(level), g = static_cast<uint8_t>(rung);
  return rung == CpuLevel::kReference || ((l >> 4) == (g >> 4) && l >= g);
}

// Every level this CPU runs, the reference first and the widest last.
std::span<const CpuLevel> CpuLevels();
CpuLevel FastestCpuLevel();

// Every level this build knows the name of: its own ladder, lowest first,
// whether this CPU runs each or not, then the other architectures' levels.
std::span<const CpuLevel> KnownCpuLevels();

// "reference", "sse2", "avx2", "neon".
const char* CpuLevelName(CpuLevel level);

// The level a name (a binding's QUENLOR_CPU) gives, or the fastest when it is
// null or empty. Nullopt for a name that is unknown or not on this CPU, with
// the reason in *error as one line that begins with the name ("avx3 names no
// CPU level (this CPU runs: ...)"): the caller, which knows where it read the
// name, says so before it.
std::optional<CpuLevel> ParseCpuLevel(const char* value, std::string* error);

// The level a name gives, the fastest for one that is unknown or not on this
// CPU, taking no memory: for the plug-ins, whose host has nowhere to show a
// reason and may be out of memory when they start.
CpuLevel CpuLevelNamedOrFastest(const char* value);
