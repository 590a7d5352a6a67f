#!/usr/bin/env bash
# The native build, the native build with glibc's AVX2 and FMA paths turned
# off, and the 32-bit Windows build under Wine must give byte-identical
# output over the whole in-range grid at six tags: compares the per-tag hashes
# of their grid dumps.
#   compare-grid-dumps.sh NATIVE_GRID_DUMP WIN32_GRID_DUMP_EXE
set -uo pipefail
native=$1
win32=$2
here=$(dirname "$0")
if [ ! -x "$native" ]; then
  echo "compare-grid-dumps: no native grid_dump at $native (build the native preset first)" >&2
  exit 1
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$native" --hash >"$tmp/native" &
GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA "$native" --hash >"$tmp/native-no-fma" &
"$here/wine-run.sh" "$win32" --hash | tr -d '\r' >"$tmp/win32" || { echo "compare-grid-dumps: the Wine run failed" >&2; exit 1; }
wait
status=0
for run in native-no-fma win32; do
  if ! diff -u "$tmp/native" "$tmp/$run"; then
    echo "compare-grid-dumps: $run differs from the native build" >&2
    status=1
  fi
done
[ "$(wc -l <"$tmp/native")" -eq 6 ] || { echo "compare-grid-dumps: native dump incomplete" >&2; status=1; }
[ $status -eq 0 ] && echo "native, native without AVX2/FMA and win32 under Wine: identical at every tag" && cat "$tmp/native"
exit $status
