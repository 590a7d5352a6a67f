#!/usr/bin/env bash
# The memo's matrix: Quenlor.auf in its test host under Wine, one thread,
# 1080p, at each CPU level, on each kind of frames (photographs, 30 frames of
# two 8-bit videos, a 10-bit source at full precision, grain, every pair
# distinct, runs of colours, a flat colour, a fooler alternating noise and a
# photograph), warm, at a new setting and on the next frame: its measured walk
# beside the table's own rule (every pixel through it) and the direct step
# alone; then the quenlor command's default beside its memo and --no-memo.
#   bash scripts/bench-memo.sh [REPS] [LEVELS]      (called by scripts/bench.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
reps=${1:-5}
levels=${2:-reference sse2 avx2}
data=build/bench-data
work=build/memo-bench
mkdir -p "$data" "$work"

source scripts/wine-prefix.sh
bash scripts/build.sh win32
for use in Measured Table Direct; do cp build/win32/plugin/Quenlor.auf "$work/$use.auf"; done

photo=$(bash scripts/fetch-photo.sh)
filter=$(bash scripts/fetch-photo.sh --filter)
for jpg in "$(dirname "$photo")"/*.jpg; do
  name=$(basename "$jpg" .jpg)
  name=${name%%_by_*}
  out="$data/memo-photo-$name.rgb"
  [ -f "$out" ] || ffmpeg -v error -y -i "$jpg" -vf "$filter" -frames:v 1 -f rawvideo -pix_fmt rgb24 "$out"
done
# 30 frames of 8-bit video: ffmpeg's test pattern, and the photograph panned
# (each frame through 8-bit 4:2:0, as a camera's file brings it).
video="$data/memo-video-testsrc2.rgb"
[ -f "$video" ] || ffmpeg -v error -y -f lavfi -i "testsrc2=size=1920x1080:rate=30" -frames:v 30 \
  -vf "format=yuv420p,format=rgb24" -f rawvideo -pix_fmt rgb24 "$video"
video="$data/memo-video-pan.rgb"
[ -f "$video" ] || ffmpeg -v error -y -loop 1 -i "$photo" -frames:v 30 \
  -vf "scale=2400:-2,crop=1920:1080:x=n*8:y=(ih-1080)/2,format=yuv420p,format=rgb24" \
  -f rawvideo -pix_fmt rgb24 "$video"

machine="$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), $(wine --version)"
for level in $levels; do
  echo "== Quenlor.auf at $level: ms a 1080p frame, one thread, fastest of $reps"
  QUENLOR_CPU=$level scripts/wine-run.sh build/win32/tests/test_host.exe --memo "$data" "$reps" \
    "$work/Measured.auf" "$work/Table.auf" "$work/Direct.auf" | tr -d '\r'
  echo
done
echo "$machine"
