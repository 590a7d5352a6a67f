#!/usr/bin/env bash
# Whole-process time of quenlor against ffmpeg's hue filter on the same 1080p
# Y4M clip (the sample photograph as N frames), median of R runs each.
# Usage: compare-speed.sh [FRAMES] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
frames=${1:-30}
runs=${2:-5}
photo=$(bash scripts/fetch-photo.sh)
clip=build/sample/clip-1080p.y4m
ffmpeg -v error -y -loop 1 -i "$photo" -frames:v "$frames" \
  -vf "$(bash scripts/fetch-photo.sh --filter)" -pix_fmt yuv420p \
  -f yuv4mpegpipe "$clip"

seconds() { local s; s=$(date +%s.%N); "$@" >/dev/null 2>&1; echo "$(date +%s.%N) - $s" | bc -l; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
time_runs() { for _ in $(seq "$runs"); do seconds "$@"; done | median; }

q=$(time_runs build/native/cli/quenlor --quiet --angle 12.5 "$clip" /dev/null)
f=$(time_runs ffmpeg -v error -threads 1 -filter_threads 1 -i "$clip" -vf hue=h=12.5 -f null -)
printf 'quenlor --angle 12.5:       %.3f s  (%.1f ms a frame)\n' "$q" "$(echo "$q * 1000 / $frames" | bc -l)"
printf 'ffmpeg -vf hue=h=12.5:      %.3f s  (%.1f ms a frame)\n' "$f" "$(echo "$f * 1000 / $frames" | bc -l)"
printf '%d frames of 1920x1080 4:2:0, median of %d runs, %s\n' "$frames" "$runs" "$(nproc) cores"
