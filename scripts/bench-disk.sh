#!/usr/bin/env bash
# What the flush to the disk before the rename costs: the command writing a
# file on a disk, against the same run to standard output redirected to a file
# on that disk (which waits for nothing), and FFmpeg's hue on one thread to the
# disk, each into a new file. 100 frames of a 1080p 8-bit 4:2:0 test pattern, read from the page
# cache; `sync` before each run, so that none pays for the one before. Runs are
# interleaved, median of RUNS. With BEFORE=path/to/quenlor an earlier build
# runs among them.
# Usage: [BEFORE=...] bench-disk.sh [FOLDER_ON_A_DISK] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${1:-build/bench-disk}
runs=${2:-5}
bash scripts/build.sh native
quenlor=build/native/cli/quenlor
mkdir -p "$folder" build/bench-data
clip=build/bench-data/disk-pattern.y4m
[ -f "$clip" ] || ffmpeg -v error -y -f lavfi -i "testsrc2=size=1920x1080:rate=25" -frames:v 100 \
  -pix_fmt yuv420p -f yuv4mpegpipe "$clip"
cat "$clip" >/dev/null
out="$folder/out.y4m"

declare -A times
timed() {  # NAME COMMAND...: one run into a new file, after a sync
  rm -f "$out"  # ext4 writes back a file truncated and written again when it is closed
  sync
  local start end
  start=$(date +%s.%N)
  "${@:2}"
  end=$(date +%s.%N)
  times[$1]+="$(echo "$end - $start" | bc) "
}
for _ in $(seq "$runs"); do
  timed "quenlor to a file" "$quenlor" --quiet --angle 12.5 "$clip" "$out"
  timed "quenlor to standard output" sh -c '"$1" --quiet --angle 12.5 "$2" - >"$3"' sh "$quenlor" "$clip" "$out"
  [ -n "${BEFORE:-}" ] && timed "before, to a file" "$BEFORE" --quiet --angle 12.5 "$clip" "$out"
  timed "ffmpeg hue to a file" ffmpeg -v error -y -threads 1 -filter_threads 1 -i "$clip" -vf hue=h=12.5 \
    -f yuv4mpegpipe "$out"
done
rm -f "$out"
echo "| run ($(du -m "$clip" | cut -f1) MB out, $runs runs) | median | all |"
echo "|---|---|---|"
for name in "quenlor to a file" "quenlor to standard output" "before, to a file" "ffmpeg hue to a file"; do
  [ -n "${times[$name]:-}" ] || continue
  sorted=$(tr ' ' '\n' <<<"${times[$name]}" | grep . | sort -n)
  median=$(sed -n "$(((runs + 1) / 2))p" <<<"$sorted")
  printf '| %s | %.2f s | %s |\n' "$name" "$median" "$(printf '%.2f ' $sorted)"
done
