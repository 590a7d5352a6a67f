#!/usr/bin/env bash
# Quenlor.auf2 in ExEdit2's test host under Wine, on the four photographs of
# lomiri-wallpapers-20.04 as RGBA at 1080p and at 4K: one func_proc_video call
# warm (the same setting as the call before), at a setting never met before,
# and the module's first call, against one memcpy of the frame and the host's
# own two copies (get_image_data and set_image_data around a filter that does
# nothing). Repetition r of every case runs before r + 1 of any; the fastest
# counts.
#   bash scripts/bench-aviutl2.sh [REPS] [BEFORE_AUF2]    (called by scripts/bench.sh)
# With BEFORE_AUF2 (another build's Quenlor.auf2), that module is measured
# in the same host beside this one's.
set -euo pipefail
cd "$(dirname "$0")/.."
reps=${1:-30}
before=${2:-}
bash scripts/build.sh win64
data=build/bench-data
mkdir -p "$data"
photo=$(bash scripts/fetch-photo.sh)
source scripts/wine-prefix.sh win64
modules="build/win64/aviutl2/Quenlor.auf2"
[ -n "$before" ] && modules="$before $modules"
echo "== Quenlor.auf2 in its test host under Wine (scripts/bench-aviutl2.sh)"
echo "| photograph | size | module | memcpy | host's two copies | warm call | new setting | first call | warm / memcpy (goal <= 8) | new / warm (goal <= 1.25) | first / warm (goal <= 2) |"
echo "|---|---|---|---|---|---|---|---|---|---|---|"
for jpg in "$(dirname "$photo")"/*.jpg; do
  name=$(basename "$jpg" .jpg)
  name=${name%%_by_*}
  for size in 1920x1080 3840x2160; do
    w=${size%x*} h=${size#*x}
    frame=$data/$name-$size.rgba
    [ -f "$frame" ] || ffmpeg -v error -y -i "$jpg" \
      -vf "scale=$w:$h:force_original_aspect_ratio=increase,crop=$w:$h" -frames:v 1 -f rawvideo -pix_fmt rgba "$frame"
    for module in $modules; do
      label=this; [ "$module" = "$before" ] && label=before
      out=$(scripts/wine-run.sh build/win64/tests/aviutl2/aviutl2_test_host.exe --bench "$module" "$w" "$h" "$frame" "$reps" |
        tr -d '\r')
      get() { sed -n "s|^$1 \([0-9.]*\).*|\1|p" <<<"$out"; }
      printf '| %s | %s | %s | %.2f ms | %.2f ms | %.2f ms | %.2f ms | %.2f ms | %.1f | %.2f | %.2f |\n' "$name" "$size" \
        "$label" "$(get memcpy_ms)" "$(get floor_ms)" "$(get warm_ms)" "$(get new_setting_ms)" "$(get first_frame_ms)" \
        "$(get warm/memcpy)" "$(get new/warm)" "$(get first/warm)"
    done
  done
done
echo
echo "fastest of $reps; one thread (frames below 512 x 512 only use more: these use the module's pool, see bench-threads.sh)"
echo "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores, $(wine --version)"
