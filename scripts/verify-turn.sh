#!/usr/bin/env bash
# By hand: the direct step of every CPU level this machine has against
# RotateChroma on the whole in-range grid at every tag from -2000 to 2000
# (16.7 million pairs a tag; about 0.5 µs a pair for RotateChroma, so some
# 40-60 minutes on 15 cores). docs/rounding.md keeps the figures.
#   verify-turn.sh [STRIDE] [OUTPUT_FILE]   (every STRIDE-th tag, default 1;
#                                            default build/verify-turn.txt)
set -euo pipefail
stride=${1:-1}
out=${2:-build/verify-turn.txt}
source "$(dirname "$0")/verify-common.sh"
timed_turn() { time build/native/tests/verify_turn "$@"; }
run_verification verify-turn "$out" timed_turn "$(nproc)" "$stride"
tail -n 5 "$out" >&2
exit $status
