#include "cpu_level.h"

#include <string_view>

#if defined(QUENLOR_X86)
#include "x86/cpu_features.h"
#endif

namespace {

// Each level needs at most what those after it need, so the ones a CPU runs
// are always a prefix. Constant: nothing to set up, safe from any thread.
constexpr CpuLevel kLevels[] = {
    CpuLevel::kReference,
#if defined(QUENLOR_X86)
    CpuLevel::kSse2,
    CpuLevel::kAvx2,
#elif defined(QUENLOR_NEON)
    CpuLevel::kNeon,
#endif
};

std::size_t LevelsThisCpuRuns() {
#if defined(QUENLOR_X86)
  // SSE2 is the baseline of every x86 build.
  return CpuHasAvx2() ? 3 : 2;
#elif defined(QUENLOR_NEON)
  // Every ARM64 Linux system has NEON: nothing to ask the CPU.
  return 2;
#else
  return 1;
#endif
}

constexpr const char* kNames[] = {"reference", "sse2", "avx2", "neon"};

}  // namespace

std::span<const CpuLevel> CpuLevels() { return {kLevels, LevelsThisCpuRuns()}; }

CpuLevel FastestCpuLevel() { return CpuLevels().back(); }

const char* CpuLevelName(CpuLevel level) { return kNames[static_cast<int>(level)]; }

std::optional<CpuLevel> CpuLevelNamed(const char* value) {
  if (value == nullptr || *value == '\0') return FastestCpuLevel();
  const std::string_view name(value);
  for (CpuLevel level : CpuLevels()) {
    if (name == CpuLevelName(level)) return level;
  }
  return std::nullopt;
}

std::optional<CpuLevel> ParseCpuLevel(const char* value, std::string* error) {
  if (const std::optional<CpuLevel> level = CpuLevelNamed(value)) return level;
  const std::string_view name(value);
  bool known = false;
  for (const char* known_name : kNames) known = known || name == known_name;
  std::string names;
  for (CpuLevel level : CpuLevels()) names += std::string(names.empty() ? "" : ", ") + CpuLevelName(level);
  *error = "QUENLOR_CPU=" + std::string(name) + (known ? " is not supported by this CPU" : " names no CPU level") +
           " (this CPU runs: " + names + ")";
  return std::nullopt;
}
