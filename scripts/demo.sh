#!/usr/bin/env bash
# Corrects the sample photograph with quenlor and writes docs/before-after.png.
set -euo pipefail
cd "$(dirname "$0")/.."
photo=$(bash scripts/fetch-photo.sh)
dir=build/sample
ffmpeg -v error -y -i "$photo" -vf "$(bash scripts/fetch-photo.sh --filter)" \
  -pix_fmt yuv420p -f yuv4mpegpipe "$dir/photo.y4m"
build/native/cli/quenlor --hue 60 "$dir/photo.y4m" "$dir/corrected.y4m"
mkdir -p docs
ffmpeg -v error -y -i "$dir/photo.y4m" -i "$dir/corrected.y4m" \
  -filter_complex "[0]scale=640:-2[a];[1]scale=640:-2[b];[a][b]hstack" -frames:v 1 docs/before-after.png
echo "docs/before-after.png: left the photograph, right the same through quenlor --hue 60"
