#!/usr/bin/env bash
# Configures and builds one CMake preset quietly; on failure shows the log's end.
set -uo pipefail
cd "$(dirname "$0")/.."
preset=${1:?usage: build.sh PRESET}
mkdir -p build
log="build/$preset.log"
if ! { cmake --preset "$preset" && cmake --build --preset "$preset" -j "$(nproc)"; } >"$log" 2>&1; then
  tail -n 40 "$log"
  echo "build ($preset) failed; the whole log is $log" >&2
  exit 1
fi
