#!/usr/bin/env bash
# By hand, about half an hour on 16 cores: the correctly rounded atan2, sin
# and cos against MPFR on all 2^32 int16 pairs (atan2) and on the whole
# in-range grid at tags 0, 1, 125, -1234, 2000, -2000, 3600 and -3600 (every
# argument of the rotation, and the pixels against the chain over MPFR's
# functions). docs/rounding.md keeps the figures.
#   verify-rounding.sh [OUTPUT_FILE]   (default build/verify-rounding.txt)
set -euo pipefail
out=${1:-build/verify-rounding.txt}
source "$(dirname "$0")/verify-common.sh"
run_verification verify-rounding "$out" build/native/tests/verify_rounding "$(nproc)"
grep -v '^hard:' "$out" >&2
exit $status
