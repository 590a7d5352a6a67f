#!/usr/bin/env bash
# The direct step of this tree against an older commit's, side by side in the
# same rounds: natively at every CPU level and as the 32-bit build under Wine,
# on the photographs, a test pattern and a frame of all-distinct pairs.
#   bash scripts/bench-direct-step.sh [OLD_COMMIT] [ROUNDS]
# OLD_COMMIT (default 2032072, the last polynomial kernels) is built in
# build/direct-step-old with this tree's timing program, which takes the angle
# per call there.
set -euo pipefail
cd "$(dirname "$0")/.."
old_rev=${1:-2032072}
rounds=${2:-3}
bash scripts/setup.sh --with-bench
data=build/bench-data
bash scripts/bench.sh --data-only
old=build/direct-step-old
if [ ! -d "$old/.git" ] && [ ! -f "$old/.git" ]; then
  rm -rf "$old"
  git worktree add -f --detach "$old" "$old_rev" >/dev/null
fi
git -C "$old" checkout -q --detach "$old_rev"
cp bench/direct_step_timing.cpp "$old/bench/"
grep -q quenlor_direct_step_timing "$old/bench/CMakeLists.txt" || cat >>"$old/bench/CMakeLists.txt" <<'CMAKE'
add_executable(quenlor_direct_step_timing direct_step_timing.cpp)
target_link_libraries(quenlor_direct_step_timing PRIVATE quenlor_bench_cases)
target_compile_definitions(quenlor_direct_step_timing PRIVATE QUENLOR_TIMING_ANGLE_PER_CALL)
CMAKE
for tree in . "$old"; do
  for preset in bench bench-win32; do
    (cd "$tree" && cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" --target quenlor_direct_step_timing >"build/$preset-timing.log" 2>&1) ||
      { tail -n 30 "$tree/build/$preset-timing.log"; exit 1; }
  done
done
source scripts/wine-prefix.sh
out=build/bench-results/direct-step
mkdir -p "$out"
: >"$out/new.txt"; : >"$out/old.txt"; : >"$out/new-win32.txt"; : >"$out/old-win32.txt"
for round in $(seq "$rounds"); do
  echo "== round $round" >&2
  build/bench/bench/quenlor_direct_step_timing "$data" 3 >>"$out/new.txt"
  "$old"/build/bench/bench/quenlor_direct_step_timing "$data" 3 >>"$out/old.txt"
  wine build/bench-win32/bench/quenlor_direct_step_timing.exe "$(winepath -w "$data")" 3 | tr -d '\r' >>"$out/new-win32.txt"
  wine "$old"/build/bench-win32/bench/quenlor_direct_step_timing.exe "$(winepath -w "$data")" 3 | tr -d '\r' >>"$out/old-win32.txt"
done
python3 bench/direct_step_report.py "$out"
