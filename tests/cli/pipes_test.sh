#!/usr/bin/env bash
# The real quenlor binary as a pipeline stage: standard input and output give
# the same bytes as files, and the exit statuses are what scripts rely on.
# Usage: pipes_test.sh SEED_DIR COMMAND... (COMMAND runs quenlor, maybe under Wine)
set -uo pipefail
seeds=$1; shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0
check() {
  if eval "$2"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $1"; fi
}

for seed in "$seeds"/*.y4m; do
  name=$(basename "$seed")
  "$@" --quiet --hue 12 --fine 5 "$seed" "$work/file-$name"
  "$@" --quiet --hue 12 --fine 5 - - <"$seed" >"$work/pipe-$name"
  check "$name through pipes equals files" "cmp -s '$work/file-$name' '$work/pipe-$name'"
  check "$name is corrected" "! cmp -s '$seed' '$work/file-$name' || [ '$name' = mono.y4m ]"
done

head -c 6 /dev/zero >"$work/one.yc"
"$@" --quiet --raw-yc 1x1 - - <"$work/one.yc" >"$work/one-out.yc"
check "raw YC through pipes" "cmp -s '$work/one.yc' '$work/one-out.yc'"

"$@" --quiet --hue 500 a b 2>/dev/null; status=$?
check "usage error exits 2" "[ $status -eq 2 ]"
printf 'not a stream\n' | "$@" --quiet - "$work/out" 2>/dev/null; status=$?
check "bad data exits 1" "[ $status -eq 1 ] && [ ! -e '$work/out' ]"
version=$("$@" --version | tr -d '\r')
check "--version" "[ '$version' = 'quenlor $QUENLOR_VERSION' ]"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
