#!/usr/bin/env bash
# The GStreamer element on the sample photograph at 10 bits, with the installed
# libgstquenlor.so in a gst-launch-1.0 pipeline: writes
# build/gstreamer-before-after.png (left before, right after) and checks the
# frame against the quenlor command's on the same samples.
set -euo pipefail
cd "$(dirname "$0")/.."
photo=$(bash scripts/fetch-photo.sh)
dir=build/gstreamer-demo
rm -rf "$dir" && mkdir -p "$dir"
cmake --install build/native --prefix "$dir/prefix" --component gstreamer >/dev/null
prefix=$(pkg-config --variable=prefix gstreamer-1.0)
export GST_PLUGIN_PATH=$PWD/$dir/prefix/$(pkg-config --variable=pluginsdir gstreamer-1.0 | sed "s|^$prefix/||")
export GST_REGISTRY=$PWD/$dir/registry.bin
ffmpeg -v error -y -i "$photo" -vf "scale=960:540:force_original_aspect_ratio=increase,crop=960:540" \
  -frames:v 1 -strict -1 -f yuv4mpegpipe -pix_fmt yuv420p10le "$dir/photo.y4m"
# The Y4M stream's one frame, raw: what rawvideoparse takes (its header lines dropped).
ffmpeg -v error -y -i "$dir/photo.y4m" -f rawvideo -pix_fmt yuv420p10le "$dir/photo.yuv"
gst-launch-1.0 -q filesrc location="$dir/photo.yuv" ! rawvideoparse format=i420-10le width=960 height=540 \
  ! quenlor angle=60 ! filesink location="$dir/corrected.yuv"
build/native/cli/quenlor --angle 60 --quiet "$dir/photo.y4m" "$dir/command.y4m"
ffmpeg -v error -y -i "$dir/command.y4m" -f rawvideo -pix_fmt yuv420p10le "$dir/command.yuv"
cmp -s "$dir/corrected.yuv" "$dir/command.yuv" || { echo "demo-gstreamer: the element's frame differs from the command's" >&2; exit 1; }
ffmpeg -v error -y -f rawvideo -pix_fmt yuv420p10le -s 960x540 -i "$dir/photo.yuv" -f rawvideo -pix_fmt yuv420p10le \
  -s 960x540 -i "$dir/corrected.yuv" -filter_complex "[0]scale=640:-2[a];[1]scale=640:-2[b];[a][b]hstack" -frames:v 1 \
  build/gstreamer-before-after.png
echo "build/gstreamer-before-after.png: left the photograph at 10 bits, right the same through gst-launch-1.0 ... ! quenlor angle=60 ! ..., equal to quenlor --angle 60"
