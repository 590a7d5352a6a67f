#!/usr/bin/env bash
# Every test: the core natively, under ASan and UBSan, and as a 32-bit Windows
# program under Wine.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh || exit 1
jobs=$(nproc)

passed=0
failed=0
stage() {
  local name=$1; shift
  echo "== $name"
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "== $name: FAILED"; fi
}
build_and_test() {
  local log="build/$1.log"
  mkdir -p build
  if ! { cmake --preset "$1" && cmake --build --preset "$1" -j "$jobs"; } >"$log" 2>&1; then
    tail -n 40 "$log"
    return 1
  fi
  ctest --preset "$1"
}

stage "native" build_and_test native
stage "sanitizers" build_and_test sanitize

source scripts/wine-prefix.sh
stage "win32 under Wine" build_and_test win32

echo "stages: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
