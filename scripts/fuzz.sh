#!/usr/bin/env bash
# A bounded libFuzzer run of the Y4M reader (default 30 s): no crash, no leak.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
bash scripts/build.sh fuzz
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
mkdir -p build/fuzz/artifacts
log=build/fuzz/last-run.log
status=0
build/fuzz/tests/fuzz/y4m_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix=build/fuzz/artifacts/ -print_final_stats=1 "$corpus" tests/fuzz/y4m_seeds >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  tail -n 60 "$log"
  echo "fuzz: y4m_fuzz failed (status $status); the input is in build/fuzz/artifacts/" >&2
  exit 1
fi
grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log"
