#!/usr/bin/env bash
# Every test: the core, the command-line tool and the frei0r effect natively
# (the effect also in ffmpeg, melt and GStreamer) and under ASan and UBSan, the
# effect's threads under TSan, a bounded fuzz run, and the same tests, the DLL checks and the test
# host as 32-bit Windows programs under Wine; then ExEdit2's 64-bit plug-in in its own test host;
# and the core, the command and the effect built for ARM64 Linux, under qemu.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh || exit 1

passed=0
failed=0
stage() {
  local name=$1; shift
  echo "== $name"
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "== $name: FAILED"; fi
}
build_and_test() { bash scripts/build.sh "$1" && ctest --preset "$1" -j "$(nproc)"; }

stage "native" build_and_test native
# What reads QUENLOR_CPU (label "cpu": the command, the frei0r effect in its
# hosts) at each CPU level below the fastest, forced; the native stage ran the
# fastest, and the kernel suite runs every level itself. The tests labelled
# "once" use no kernel. The levels this CPU runs are the kernel suite's first
# line, the fastest last.
levels=$(build/native/tests/kernels/kernel_tests --gtest_list_tests 2>/dev/null | sed -n 's/^CPU levels: //p')
levels=${levels% *}
[ -n "$levels" ] || levels=reference
for level in $levels; do
  stage "native, QUENLOR_CPU=$level" env QUENLOR_CPU=$level ctest --preset native -j "$(nproc)" -L cpu -LE 'exhaustive|oracle|once'
done
stage "sanitizers" build_and_test sanitize
stage "threads under ThreadSanitizer" build_and_test tsan
stage "fuzzing the Y4M reader (30 s)" bash scripts/fuzz.sh 30

source scripts/wine-prefix.sh
stage "win32 under Wine" build_and_test win32
# ExEdit2's Quenlor.auf2 and its 64-bit test host, in a 64-bit prefix.
source scripts/wine-prefix.sh win64
stage "win64 under Wine" build_and_test win64
# The same bytes on ARM64 as on x86-64 (the grid against the native build's),
# and every NEON form against its plain one, both levels.
stage "arm64 under qemu" build_and_test arm64
# The grid also through the plain direct step, where every rounding is the C++'s own.
stage "arm64 under qemu, QUENLOR_CPU=reference" env QUENLOR_CPU=reference ctest --preset arm64 -j "$(nproc)" -R grid_same_as_native

echo "stages: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
