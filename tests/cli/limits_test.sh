#!/usr/bin/env bash
# The real quenlor binary under limits on its address space (ulimit -v): from
# the smallest limit that one thread runs in, every limit and every thread
# count gives the same bytes as an unlimited run, or fails with status 1 and
# the true reason. Below it a run may fail in any way (down there the C++
# runtime cannot even raise an exception, or the system cannot load the
# program), but no run ever leaves a file behind.
# Usage: limits_test.sh COMMAND...
set -uo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0
check() {
  if eval "$2"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $1"; fi
}

# The sanitizers reserve address space of their own, and Wine's and qemu's
# limits are not the program's.
if [ "${QUENLOR_SANITIZED:-0}" = 1 ] || [[ ${1:-} == *wine* ]] || [[ ${1:-} == *qemu* ]]; then
  echo "skipped: limits on the address space (under the sanitizers, Wine or qemu)"
  exit 0
fi

# W x H, COLOUR SPACE, BYTES PER SAMPLE, SAMPLES PER PIXEL (x2), FRAMES: noise of every sample value.
make_stream() {
  printf 'YUV4MPEG2 W%d H%d %s\n' "$1" "$2" "$3"
  for _ in $(seq "$6"); do printf 'FRAME\n'; head -c $(($1 * $2 * $4 * $5 / 2)) /dev/urandom; done
}
make_stream 640 360 C444p10 2 6 4 >"$work/t10.y4m"
make_stream 480 270 C444p16 2 6 4 >"$work/t16.y4m"
make_stream 640 360 C420jpeg 1 3 4 >"$work/t8.y4m"
make_stream 320 240 C422p12 2 4 4 >"$work/t12.y4m"
make_stream 1920 1080 C444p10 2 6 2 >"$work/t10-1080.y4m"
head -c $((320 * 240 * 6 * 3)) /dev/urandom >"$work/raw.yc"

command=("$@")
mkdir "$work/out"
# run LIMIT_KB THREADS INPUT [OPTIONS...]: the status, the one line of stderr in $work/err.
run() {
  local limit=$1 threads=$2 input=$3; shift 3
  (ulimit -v "$limit"; exec "${command[@]}" --quiet --threads "$threads" "$@" "$input" "$work/out/o") \
    2>"$work/err"
}

for case in "t10.y4m" "t16.y4m" "t8.y4m" "t12.y4m" "t10-1080.y4m" "raw.yc --raw-yc 320x240"; do
  read -r input options <<<"$case"
  # shellcheck disable=SC2086
  "${command[@]}" --quiet $options "$work/$input" "$work/expected" 2>/dev/null
  # The smallest limit, to 256 KiB, that one thread runs in.
  low=4096 high=2000000
  # shellcheck disable=SC2086
  while [ $((high - low)) -gt 256 ]; do
    mid=$(((low + high) / 2))
    if run "$mid" 1 "$work/$input" $options 2>/dev/null; then high=$mid; else low=$mid; fi
    rm -f "$work/out/o"
  done
  bad=""
  for extra in -60000 -3000 -500 0 300 1000 3000 10000 30000 70000 100000 140000 200000 300000 500000 1000000 2000000; do
    limit=$((high + extra))
    [ "$limit" -gt 0 ] || continue
    for threads in 1 2 16 32 256; do
      # shellcheck disable=SC2086
      run "$limit" "$threads" "$work/$input" $options 2>/dev/null; status=$?
      what="$input, ulimit -v $limit, --threads $threads"
      if [ "$status" -eq 0 ]; then
        cmp -s "$work/expected" "$work/out/o" || bad="$bad; $what: other bytes"
      elif [ "$status" -eq 1 ]; then
        grep -qx "quenlor: not enough memory for one frame of [0-9]* x [0-9]*" "$work/err" ||
          bad="$bad; $what: status 1 with '$(head -c 200 "$work/err")'"
      elif [ "$extra" -lt 0 ]; then
        :  # below what one thread needs
      else
        bad="$bad; $what: status $status with '$(head -c 200 "$work/err")'"
      fi
      if [ "$status" -ne 0 ] && [ -e "$work/out/o" ]; then bad="$bad; $what: an output after a failure"; fi
      rm -f "$work/out/o"
      if [ -n "$(ls -A "$work/out")" ]; then bad="$bad; $what: left $(ls -A "$work/out")"; rm -f "$work"/out/.quenlor-*; fi
    done
  done
  check "$input under limits from $high KiB, 1 to 256 threads${bad}" "[ -z '${bad//\'/}' ]"
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
