#!/usr/bin/env bash
# Quenlor.auf2 on the sample photograph in ExEdit2's test host under Wine (in
# the prefix the caller made: source scripts/wine-prefix.sh win64): what the
# host sees of the plug-in, then the photograph as an object's image through
# func_proc_video at 60.0 degrees, every byte checked against the definition;
# writes build/aviutl2-before-after.png (left before, right after).
set -euo pipefail
cd "$(dirname "$0")/.."
host=build/win64/tests/aviutl2/aviutl2_test_host.exe
dll=build/win64/aviutl2/Quenlor.auf2
photo=$(bash scripts/fetch-photo.sh)
dir=build/aviutl2-demo
rm -rf "$dir" && mkdir -p "$dir"
scripts/wine-run.sh "$host" --show "$dll" | tr -d '\r'
ffmpeg -v error -y -i "$photo" -vf "scale=960:540:force_original_aspect_ratio=increase,crop=960:540" \
  -frames:v 1 -f rawvideo -pix_fmt rgba "$dir/photo.rgba"
scripts/wine-run.sh "$host" --correct "$dll" 960 540 "$dir/photo.rgba" "$dir/corrected.rgba" 60.0 | tr -d '\r'
ffmpeg -v error -y -f rawvideo -pix_fmt rgba -s 960x540 -i "$dir/photo.rgba" -f rawvideo -pix_fmt rgba -s 960x540 \
  -i "$dir/corrected.rgba" -filter_complex "[0]scale=640:-2[a];[1]scale=640:-2[b];[a][b]hstack" -frames:v 1 \
  build/aviutl2-before-after.png
echo "build/aviutl2-before-after.png: left the photograph, right the same through Quenlor.auf2 at 補正角 60.0, equal to the definition"
