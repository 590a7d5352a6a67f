#!/usr/bin/env bash
# Screenshots of the effect in Debian's Shotcut and Kdenlive, taken under Xvfb
# as a new user would meet it: docs/shotcut-panel.png (a clip holding the
# filter at 60.0 degrees, its Filters panel) and docs/kdenlive-panel.png (the
# effect found by a search of the Effects list, added to a clip and set to
# 260.0, which is +60 degrees). Run by hand after the native build; it clicks
# at places measured on a 1600 x 900 screen, so check the pictures.
#   bash scripts/editor-screenshots.sh
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${QUENLOR_IN_XVFB:-}" ]; then
  bash scripts/setup.sh --with-editors
  [ -f build/native/frei0r/quenlor.so ] || { echo "editor-screenshots: build the native preset first" >&2; exit 1; }
  exec xvfb-run -a -s "-screen 0 1600x900x24" env QUENLOR_IN_XVFB=1 bash "$0" "$@"
fi

work=$(mktemp -d)
started=()
cleanup() {
  local pid
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
shot() {  # OUT [CROP]: the screen, cut to CROP (w:h:x:y)
  ffmpeg -v error -y -f x11grab -video_size 1600x900 -i "$DISPLAY" -frames:v 1 ${2:+-vf crop=$2} "$1"
}
click() { xdotool mousemove "$1" "$2" click "${3:-1}"; sleep "${4:-1}"; }
photo=$(bash scripts/fetch-photo.sh)
ffmpeg -v error -y -i "$photo" -vf "scale=1280:720:force_original_aspect_ratio=increase,crop=1280:720" "$work/photo.png"

# Shotcut: the installed tree with a copy of Shotcut's binary, which reads its
# QML beside itself; the clip is an MLT file holding the filter.
prefix=$work/prefix
cmake --install build/native --prefix "$prefix" >/dev/null
shotcut=$(readlink -f "$(command -v shotcut)")
mkdir -p "$prefix/bin" && cp "$shotcut" "$prefix/bin/shotcut"
for d in "$(dirname "$shotcut")/../share/shotcut/qml"/*; do
  [ "$(basename "$d")" = filters ] || ln -s "$d" "$prefix/share/shotcut/qml/"
done
cat >"$work/clip.mlt" <<CLIP
<?xml version="1.0" encoding="utf-8"?>
<mlt LC_NUMERIC="C">
  <profile width="1280" height="720" progressive="1" sample_aspect_num="1" sample_aspect_den="1"
           display_aspect_num="16" display_aspect_den="9" frame_rate_num="25" frame_rate_den="1" colorspace="709"/>
  <producer id="photo" in="0" out="124">
    <property name="resource">$work/photo.png</property>
    <filter id="quenlor">
      <property name="mlt_service">frei0r.quenlor</property>
      <property name="shotcut:filter">quenlor</property>
      <property name="0">0.65</property>
    </filter>
  </producer>
</mlt>
CLIP
HOME=$work/shotcut-home FREI0R_PATH=$prefix/lib/frei0r-1 \
  "$prefix/bin/shotcut" --noupgrade --appdata "$work/shotcut-appdata" "$work/clip.mlt" >"$work/shotcut.log" 2>&1 &
started+=($!)
sleep 12
click 103 397 1 3   # the Filters tab
shot docs/shotcut-panel.png 1156:410:0:0
# Shotcut does not stop on SIGTERM with a clip open.
kill -9 "${started[-1]}"; wait "${started[-1]}" 2>/dev/null || true

# Kdenlive: installed for one user only (the effect in ~/.frei0r-1/lib, the
# description in ~/.local/share/kdenlive/effects), no FREI0R_PATH.
home=$work/kdenlive-home
cmake --install build/native --component frei0r-user --prefix "$home" >/dev/null
mkdir -p -m 700 "$work/run"
# Kdenlive keeps a lock in TMPDIR, and without a session bus it stops at once.
mkdir -p "$work/tmp"
HOME=$home XDG_RUNTIME_DIR=$work/run TMPDIR=$work/tmp dbus-run-session kdenlive -i "$work/photo.png" >"$work/kdenlive.log" 2>&1 &
started+=($!)
sleep 25
click 368 435          # switch the project to the clip's profile
xdotool mousemove 63 114 mousedown 1   # drag the clip from the bin to V1 at 0
for i in $(seq 1 20); do xdotool mousemove $((63 + i * 5)) $((114 + i * 30)); sleep 0.05; done
xdotool mousemove 172 707; sleep 0.3; xdotool mouseup 1; sleep 2
click 190 714          # select it
click 236 471          # the Effects tab
click 220 77 1 0.5     # its search field
xdotool type --delay 50 quenlor; sleep 2
click 84 117 1 0.2; click 84 117 1 3   # a double click adds the effect to the clip
xdotool mousemove 1565 641 click --repeat 2 --delay 80 1; sleep 0.5   # the value, to edit
xdotool key ctrl+a; xdotool type --delay 50 260; xdotool key Return; sleep 1
click 200 565 1 3      # a seek on the ruler, which redraws the project monitor
xdotool mousemove 800 860; sleep 1
shot docs/kdenlive-panel.png 1600:670:0:0
# Kdenlive asks before it drops a changed project. dbus-run-session then ends
# its bus itself, once it has seen Kdenlive go.
kill -9 "$(pgrep -P "${started[-1]}" kdenlive)" 2>/dev/null || true
wait "${started[-1]}" 2>/dev/null || true
grep -i -E 'quenlor|error' "$work/kdenlive.log" | head -n 20 || true
echo "docs/shotcut-panel.png, docs/kdenlive-panel.png"
