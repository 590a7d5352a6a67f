#!/usr/bin/env bash
# A screenshot of the GStreamer element in Debian's Pitivi (2022.06), taken
# under Xvfb: docs/pitivi-effects.png, Pitivi's Effect Library searched for
# "quenlor" beside a project (saved by ges-launch-1.0) whose clip, the
# photograph, holds the element at 60.0 degrees in the viewer. Run by hand
# after the native build, as root (it installs Pitivi and xdotool); it clicks
# at places measured on Pitivi's first window, so check the picture.
#   bash scripts/pitivi-screenshot.sh
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${QUENLOR_IN_XVFB:-}" ]; then
  for p in pitivi ges1.0-tools xdotool xvfb xauth ffmpeg; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
      DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$p" >&2
  done
  [ -f build/native/gst/libgstquenlor.so ] || { echo "pitivi-screenshot: build the native preset first" >&2; exit 1; }
  exec xvfb-run -a -s "-screen 0 1600x900x24" env QUENLOR_IN_XVFB=1 bash "$0" "$@"
fi

work=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# The element from the build, in a registry and a HOME of the script's own.
export GST_PLUGIN_PATH=$PWD/build/native/gst GST_REGISTRY=$work/registry.bin HOME=$work/home
mkdir -p "$HOME"
photo=$(bash scripts/fetch-photo.sh)
ffmpeg -v error -y -i "$photo" -vf "scale=1280:720:force_original_aspect_ratio=increase,crop=1280:720" "$work/photo.png"
ges-launch-1.0 +clip "file://$work/photo.png" duration=5 +effect quenlor set-angle 60.0 -s "$work/project.xges" \
  --videosink=fakesink --audiosink=fakesink -m >/dev/null
grep -q "GstQuenlor::angle=(double)60" "$work/project.xges" || { echo "pitivi-screenshot: no angle in the project" >&2; exit 1; }

pitivi "$work/project.xges" >"$work/pitivi.log" 2>&1 &
pid=$!
sleep 20
xdotool mousemove 194 74 click 1   # the Effect Library tab
sleep 2
xdotool mousemove 240 113 click 1  # its search field
sleep 1
xdotool type --delay 100 quenlor
sleep 3
# Pitivi's window, which opens at 931 x 489 without a window manager.
ffmpeg -v error -y -f x11grab -video_size 1600x900 -i "$DISPLAY" -frames:v 1 -vf crop=931:489:0:0 docs/pitivi-effects.png
echo "docs/pitivi-effects.png"
