#pragma once

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "core/chroma_rotation.h"

// RotateChroma over every pair of the in-range grid at one angle, cb the
// first index (pair (cb, cr) at (cb + 2048) * 4096 + cr + 2048): the grid
// suites' reference, about 0.5 us a pair, so it is shared out over the cores.
inline std::vector<ChromaPair> GridReference(float angle) {
  std::vector<ChromaPair> want(std::size_t{4096} * 4096);
  const unsigned threads = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
  std::vector<std::thread> team;
  for (unsigned t = 0; t < threads; ++t) {
    team.emplace_back([&want, angle, t, threads] {
      for (int cb = -2048 + static_cast<int>(t); cb < 2048; cb += static_cast<int>(threads)) {
        for (int cr = -2048; cr < 2048; ++cr) {
          want[static_cast<std::size_t>(cb + 2048) * 4096 + (cr + 2048)] =
              RotateChroma(static_cast<int16_t>(cb), static_cast<int16_t>(cr), angle);
        }
      }
    });
  }
  for (std::thread& t : team) t.join();
  return want;
}
