#!/usr/bin/env bash
# The frei0r effect on the sample photograph through ffmpeg, with the installed
# quenlor.so: writes build/frei0r-before-after.png (left before, right after)
# and checks the frame against the project's own RGBA path.
set -euo pipefail
cd "$(dirname "$0")/.."
photo=$(bash scripts/fetch-photo.sh)
dir=build/frei0r-demo
rm -rf "$dir" && mkdir -p "$dir"
cmake --install build/native --prefix "$dir/prefix" >/dev/null
export FREI0R_PATH=$PWD/$dir/prefix/lib/frei0r-1
angle=0.65 tag=600  # 0.5 + 60 / 400: 60 degrees
ffmpeg -v error -y -i "$photo" -vf "scale=960:540:force_original_aspect_ratio=increase,crop=960:540" \
  -frames:v 1 -f rawvideo -pix_fmt rgba "$dir/photo.rgba"
ffmpeg -v error -y -f rawvideo -pix_fmt rgba -s 960x540 -i "$dir/photo.rgba" \
  -vf "frei0r=filter_name=quenlor:filter_params=$angle" -f rawvideo -pix_fmt rgba "$dir/corrected.rgba"
build/native/tests/rgba/rgba_correct $tag 960 540 "$dir/photo.rgba" "$dir/rgba_correct.rgba"
cmp -s "$dir/corrected.rgba" "$dir/rgba_correct.rgba" || { echo "demo-frei0r: ffmpeg's frame differs from the project's RGBA path" >&2; exit 1; }
ffmpeg -v error -y -f rawvideo -pix_fmt rgba -s 960x540 -i "$dir/photo.rgba" -f rawvideo -pix_fmt rgba -s 960x540 \
  -i "$dir/corrected.rgba" -filter_complex "[0]scale=640:-2[a];[1]scale=640:-2[b];[a][b]hstack" -frames:v 1 \
  build/frei0r-before-after.png
echo "build/frei0r-before-after.png: left the photograph, right the same through ffmpeg -vf frei0r=filter_name=quenlor:filter_params=$angle (60 degrees), equal to the project's RGBA path"
