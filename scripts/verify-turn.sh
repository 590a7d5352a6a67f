#!/usr/bin/env bash
# By hand: the direct step of every CPU level this machine has against
# RotateChroma on the whole in-range grid at every tag from -2000 to 2000
# (16.7 million pairs a tag; about 0.5 µs a pair for RotateChroma, so some
# 40-60 minutes on 15 cores). docs/rounding.md keeps the figures.
#   verify-turn.sh [STRIDE] [OUTPUT_FILE]   (every STRIDE-th tag, default 1;
#                                            default build/verify-turn.txt)
set -euo pipefail
cd "$(dirname "$0")/.."
stride=${1:-1}
out=${2:-build/verify-turn.txt}
bash scripts/setup.sh
bash scripts/build.sh native
mkdir -p "$(dirname "$out")"
echo "writing $out" >&2
status=0
{
  echo "verify-turn: $(git rev-parse --short HEAD) on $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) threads"
  time build/native/tests/verify_turn "$(nproc)" "$stride"
} >"$out" 2>&1 || status=$?
tail -n 5 "$out" >&2
exit $status
