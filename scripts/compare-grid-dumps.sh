#!/usr/bin/env bash
# The native build, the native build with glibc's AVX2 and FMA paths turned
# off, and another build (the 32-bit Windows build under Wine, the ARM64 build
# under qemu) must give byte-identical output over the whole in-range grid:
# compares the per-tag hashes of their grid dumps, at grid_dump's six tags or
# at the tags given (each then a process of its own, as emulated runs are slow).
#   compare-grid-dumps.sh NATIVE_GRID_DUMP all|TAG[,TAG...] COMMAND...
# COMMAND runs the other build's grid_dump, maybe through its emulator.
set -uo pipefail
native=$1
tags=$2
shift 2
if [ ! -x "$native" ]; then
  echo "compare-grid-dumps: no native grid_dump at $native (build the native preset first)" >&2
  exit 1
fi
if [ "$tags" = all ]; then
  runs=("")
  expected=6
else
  IFS=, read -ra runs <<<"$tags"
  expected=${#runs[@]}
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Unquoted, the tags are no argument (all six) or one a tag.
"$native" --hash ${runs[*]} >"$tmp/native" &
GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA "$native" --hash ${runs[*]} >"$tmp/native-no-fma" &
pids=()
for k in "${!runs[@]}"; do
  "$@" --hash ${runs[k]} >"$tmp/other.$k" &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
  wait "$pid" || { echo "compare-grid-dumps: the run of $* failed" >&2; status=1; }
done
wait
for k in "${!runs[@]}"; do tr -d '\r' <"$tmp/other.$k"; done >"$tmp/other"
for run in native-no-fma other; do
  if ! diff -u "$tmp/native" "$tmp/$run"; then
    echo "compare-grid-dumps: $run differs from the native build" >&2
    status=1
  fi
done
[ "$(wc -l <"$tmp/native")" -eq "$expected" ] || { echo "compare-grid-dumps: native dump incomplete" >&2; status=1; }
[ $status -eq 0 ] && echo "native, native without AVX2/FMA and $*: identical at every tag" && cat "$tmp/native"
exit $status
