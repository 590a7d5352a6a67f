#include "core/cpu_level.h"

#include <array>
#include <cstddef>
#include <string_view>

#if defined(QUENLOR_X86)
#include "core/x86/cpu_features.h"
#endif

namespace {

// A level's row: its QUENLOR_CPU name and what it needs of the CPU and the
// operating system beyond the rung below it.
struct Rung {
  CpuLevel level;
  const char* name;
  bool (*runs)();
};

// Nothing to ask: the reference, and each architecture's baseline.
bool Always() { return true; }

// This build's ladder, lowest first. The levels a CPU runs are the rows up to
// the first whose check fails. Constant: nothing to set up, safe from any
// thread.
constexpr Rung kLadder[] = {
    {CpuLevel::kReference, "reference", Always},
#if defined(QUENLOR_X86)
    {CpuLevel::kSse2, "sse2", Always},  // every x86 build is compiled for it
    {CpuLevel::kAvx2, "avx2", CpuHasAvx2},
#elif defined(QUENLOR_NEON)
    {CpuLevel::kNeon, "neon", Always},  // every ARM64 Linux system has it
#endif
};

// The other architectures' levels, never run here: named, so that a
// QUENLOR_CPU meant for another machine is refused as not on this CPU rather
// than as unknown.
constexpr Rung kElsewhere[] = {
#if !defined(QUENLOR_X86)
    {CpuLevel::kSse2, "sse2", nullptr},
    {CpuLevel::kAvx2, "avx2", nullptr},
#endif
#if !defined(QUENLOR_NEON)
    {CpuLevel::kNeon, "neon", nullptr},
#endif
};

constexpr std::size_t kRungs = std::size(kLadder);
constexpr std::size_t kKnown = kRungs + std::size(kElsewhere);

constexpr std::array<CpuLevel, kKnown> kKnownLevels = [] {
  std::array<CpuLevel, kKnown> levels{};
  for (std::size_t k = 0; k < kRungs; ++k) levels[k] = kLadder[k].level;
  for (std::size_t k = kRungs; k < kKnown; ++k) levels[k] = kElsewhere[k - kRungs].level;
  return levels;
}();

std::size_t RungsThisCpuRuns() {
  std::size_t count = 1;
  while (count < kRungs && kLadder[count].runs()) ++count;
  return count;
}

// The level a name gives; the fastest for none, nullopt for one this CPU
// does not run.
std::optional<CpuLevel> CpuLevelNamed(const char* value) {
  if (value == nullptr || *value == '\0') return FastestCpuLevel();
  const std::string_view name(value);
  for (CpuLevel level : CpuLevels()) {
    if (name == CpuLevelName(level)) return level;
  }
  return std::nullopt;
}

}  // namespace

std::span<const CpuLevel> CpuLevels() { return {kKnownLevels.data(), RungsThisCpuRuns()}; }

CpuLevel FastestCpuLevel() { return CpuLevels().back(); }

std::span<const CpuLevel> KnownCpuLevels() { return kKnownLevels; }

const char* CpuLevelName(CpuLevel level) {
  for (const Rung& rung : kLadder) {
    if (rung.level == level) return rung.name;
  }
  for (const Rung& rung : kElsewhere) {
    if (rung.level == level) return rung.name;
  }
  return "unknown";
}

CpuLevel CpuLevelNamedOrFastest(const char* value) { return CpuLevelNamed(value).value_or(FastestCpuLevel()); }

std::optional<CpuLevel> ParseCpuLevel(const char* value, std::string* error) {
  if (const std::optional<CpuLevel> level = CpuLevelNamed(value)) return level;
  const std::string_view name(value);
  bool known = false;
  for (CpuLevel level : KnownCpuLevels()) known = known || name == CpuLevelName(level);
  std::string names;
  for (CpuLevel level : CpuLevels()) names += std::string(names.empty() ? "" : ", ") + CpuLevelName(level);
  *error = std::string(name) + (known ? " is not supported by this CPU" : " names no CPU level") +
           " (this CPU runs: " + names + ")";
  return std::nullopt;
}
