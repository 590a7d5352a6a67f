#!/usr/bin/env bash
# cmake --install into an empty prefix gives the command and the effect where
# users and hosts look; the project configures with the effect off, and then
# needs no frei0r.h.
#   install_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $1"; failed=$((failed + 1)); }

cmake --install "$build" --prefix "$work/prefix" >/dev/null || fail "cmake --install"
for file in bin/quenlor lib/frei0r-1/quenlor.so; do
  [ -f "$work/prefix/$file" ] && echo "ok: $file installed" || fail "no $file after cmake --install"
done

# A header path that does not exist stands for a machine without frei0r.h.
if cmake -S "$source" -B "$work/no-frei0r" -G Ninja -DQUENLOR_BUILD_FREI0R=OFF -DQUENLOR_BUILD_TESTS=OFF \
     -DFREI0R_INCLUDE_DIR="$work/nowhere" >"$work/configure.log" 2>&1; then
  echo "ok: configured with the effect off"
else
  tail -n 20 "$work/configure.log"
  fail "configure with QUENLOR_BUILD_FREI0R=OFF"
fi
[ "$failed" -eq 0 ]
