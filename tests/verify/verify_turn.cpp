// By hand (scripts/verify-turn.sh): the direct step of every CPU level this
// machine has against RotateChroma on every pair of the in-range grid, at
// every tag from -2000 to 2000 (or every STRIDE-th). Prints one line a tag
// with the components that differ (there must be none) and how many pairs the
// plain turn left to RotateChroma, then the totals; exits 1 on a difference.
//   verify_turn THREADS [STRIDE]

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "core/chroma_rotation.h"
#include "core/correction_setting.h"
#include "core/cpu_level.h"
#include "core/direct_step.h"
#include "core/direct_turn.h"

namespace {

struct TagResult {
  int64_t differing = 0;
  int64_t left_to_rotate_chroma = 0;
};

TagResult CheckTag(int16_t tag) {
  const float angle = CorrectionSettingOfTag(tag).angle;
  const DirectTurn turn = DirectTurnFor(angle);
  TagResult result;
  std::vector<PIXEL_YC> row(4096);
  std::vector<ChromaPair> want(4096);
  for (int cb = -2048; cb < 2048; ++cb) {
    for (int cr = -2048; cr < 2048; ++cr) {
      const auto b = static_cast<int16_t>(cb), c = static_cast<int16_t>(cr);
      want[cr + 2048] = RotateChroma(b, c, angle);
      ChromaPair decided;
      result.left_to_rotate_chroma += !TurnOfPair(b, c, turn, &decided);
    }
    for (CpuLevel level : CpuLevels()) {
      for (int cr = -2048; cr < 2048; ++cr) {
        row[cr + 2048] = PIXEL_YC{0, static_cast<int16_t>(cb), static_cast<int16_t>(cr)};
      }
      DirectStep(angle, level)(row.data(), 4096);
      for (int k = 0; k < 4096; ++k) result.differing += (row[k].cb != want[k].cb) + (row[k].cr != want[k].cr);
    }
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const int threads = argc > 1 ? std::atoi(argv[1]) : 1;
  const int stride = argc > 2 ? std::atoi(argv[2]) : 1;
  std::printf("levels:");
  for (CpuLevel level : CpuLevels()) std::printf(" %s", CpuLevelName(level));
  std::printf("; tags -2000..2000 every %d\n", stride);
  std::atomic<int> next{-2000};
  std::mutex print;
  int64_t differing = 0, left = 0, tags = 0;
  std::vector<std::thread> team;
  for (int t = 0; t < threads; ++t) {
    team.emplace_back([&] {
      for (int tag = next.fetch_add(stride); tag <= 2000; tag = next.fetch_add(stride)) {
        const TagResult r = CheckTag(static_cast<int16_t>(tag));
        std::lock_guard<std::mutex> lock(print);
        std::printf("tag %d: %lld differing, %lld left to RotateChroma\n", tag, static_cast<long long>(r.differing),
                    static_cast<long long>(r.left_to_rotate_chroma));
        std::fflush(stdout);
        differing += r.differing;
        left += r.left_to_rotate_chroma;
        ++tags;
      }
    });
  }
  for (std::thread& t : team) t.join();
  std::printf("total: %lld tags, %lld pairs each, %lld differing components, %lld pairs left to RotateChroma\n",
              static_cast<long long>(tags), 4096LL * 4096, static_cast<long long>(differing),
              static_cast<long long>(left));
  return differing == 0 ? 0 : 1;
}
