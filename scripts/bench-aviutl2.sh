#!/usr/bin/env bash
# Quenlor.auf2 in ExEdit2's test host under Wine, on 1080p photographs (the
# four of lomiri-wallpapers-20.04, as RGBA): one func_proc_video call warm
# (the same setting as the call before), at a setting never met before, and
# the host's own two copies of the frame (get_image_data and set_image_data
# around a filter that does nothing) as the floor. Repetition r of every case
# runs before r + 1 of any; the fastest counts.
#   bash scripts/bench-aviutl2.sh [REPS]      (called by scripts/bench.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
reps=${1:-30}
bash scripts/build.sh win64
data=build/bench-data
mkdir -p "$data"
photo=$(bash scripts/fetch-photo.sh)
source scripts/wine-prefix.sh win64
echo "== Quenlor.auf2 in its test host under Wine (scripts/bench-aviutl2.sh)"
echo "| photograph | floor: the host's two copies | warm call | new setting | first frame | warm / floor (goal <= 3) | new / warm (goal <= 2) | the RGBA layer alone, warm | the two copies through a fresh block |"
echo "|---|---|---|---|---|---|---|---|---|"
for jpg in "$(dirname "$photo")"/*.jpg; do
  name=$(basename "$jpg" .jpg)
  name=${name%%_by_*}
  frame=$data/$name-1080p.rgba
  [ -f "$frame" ] || ffmpeg -v error -y -i "$jpg" -vf "$(bash scripts/fetch-photo.sh --filter)" -frames:v 1 \
    -f rawvideo -pix_fmt rgba "$frame"
  out=$(scripts/wine-run.sh build/win64/tests/aviutl2/aviutl2_test_host.exe --bench build/win64/aviutl2/Quenlor.auf2 \
    1920 1080 "$frame" "$reps" | tr -d '\r')
  get() { sed -n "s|^$1 \([0-9.]*\).*|\1|p" <<<"$out"; }
  printf '| %s | %.2f ms | %.2f ms | %.2f ms | %.2f ms | %.2f | %.2f | %.2f ms | %.2f ms |\n' "$name" \
    "$(get floor_ms)" "$(get warm_ms)" "$(get new_setting_ms)" "$(get first_frame_ms)" "$(get warm/floor)" \
    "$(get new/warm)" "$(get layer_warm_ms)" "$(get fresh_block_copies_ms)"
done
echo
echo "1920x1080 RGBA, fastest of $reps; $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores, $(wine --version)"
