#!/usr/bin/env bash
# The element in GStreamer's own programs: gst-inspect-1.0 finds it in the
# build folder, after cmake --install into a prefix and in one user's folder;
# gst-launch-1.0 pipelines at every format give the bytes the quenlor command
# gives on the same frames (YUV, through Y4M) or rgba_correct (RGBA forms);
# keyframes and a flushing seek; caps changed mid-stream; grey passed through.
# Usage: hosts_test.sh BUILD_DIR PLUGINS_SUBDIR FRAMES_TOOL QUENLOR RGBA_CORRECT KEYFRAMED
# Exits 77 (skipped) only when GStreamer's programs are not installed.
set -uo pipefail
build=$1 subdir=$2 tool=$3 quenlor=$4 rgba_correct=$5 keyframed=$6
angle=12.5 tag=125

command -v gst-launch-1.0 >/dev/null || { echo "SKIP: gst-launch-1.0 (gstreamer1.0-tools) is not installed"; exit 77; }
gst-inspect-1.0 rawvideoparse >/dev/null 2>&1 || { echo "SKIP: rawvideoparse (gstreamer1.0-plugins-bad) is not installed"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0
ok() { echo "ok: $1"; passed=$((passed + 1)); }
fail() { echo "FAILED: $1"; failed=$((failed + 1)); }
# A registry of our own: the user's is neither read nor written.
export GST_REGISTRY=$work/registry.bin

# found NAME: gst-inspect-1.0 shows the element, its pads and its property.
found() {
  local what=$1 info
  info=$(gst-inspect-1.0 quenlor 2>&1)
  if grep -q "Klass *Filter/Effect/Video" <<<"$info" && grep -q "SINK template: 'sink'" <<<"$info" &&
    grep -q "SRC template: 'src'" <<<"$info" && grep -q "(string)P010_10LE" <<<"$info" &&
    grep -Eq "^  angle +: " <<<"$info" && grep -q "controllable" <<<"$info" &&
    grep -q "Double. Range: *-200 - *200 Default: *0" <<<"$info"; then
    ok "gst-inspect-1.0 finds the element $what ($(grep -o 'Filename.*' <<<"$info" | tr -s ' '))"
  else
    fail "gst-inspect-1.0 $what: $(head -n 5 <<<"$info")"
  fi
}

GST_PLUGIN_PATH=$build/gst found "in the build folder (GST_PLUGIN_PATH)"
cmake --install "$build" --prefix "$work/prefix" --component gstreamer >/dev/null || fail "cmake --install"
plugins=$work/prefix/$subdir
[ -f "$plugins/libgstquenlor.so" ] || fail "no $subdir/libgstquenlor.so after cmake --install"
GST_PLUGIN_PATH=$plugins found "after cmake --install"
cmake --install "$build" --prefix "$work/home" --component gstreamer-user >/dev/null || fail "cmake --install (one user)"
[ -f "$work/home/.local/share/gstreamer-1.0/plugins/libgstquenlor.so" ] || fail "the user's install"
# GStreamer's own search of ~/.local/share/gstreamer-1.0/plugins, nothing named.
unset GST_PLUGIN_PATH XDG_DATA_HOME
HOME=$work/home found "in the user's own folder"
export GST_PLUGIN_PATH=$plugins

# check FORMAT W H PAD FRAMES [THREADS]: random frames through rawvideoparse
# (rows PAD bytes wider than the samples) and the element on THREADS threads
# (0, every core, by default), against the command on the same samples or the
# RGBA frames of rgba_correct.
check() {
  local format=$1 w=$2 h=$3 pad=$4 n=$5 threads=${6:-0} layout
  layout=$("$tool" layout "$format" "$w" "$h" "$pad") || { fail "$format: layout"; return; }
  "$tool" make "$format" "$w" "$h" "$pad" "$n" "$((w * h + pad))" >"$work/in.raw"
  # shellcheck disable=SC2086  # the layout is properties, one a word
  if ! gst-launch-1.0 -q filesrc location="$work/in.raw" ! rawvideoparse $layout framerate=25/1 \
    ! quenlor angle=$angle n-threads="$threads" ! filesink location="$work/out.raw" 2>"$work/gst.err"; then
    fail "$format ${w}x$h: gst-launch-1.0: $(head -n 3 "$work/gst.err")"
    return
  fi
  case $format in
    GRAY*) cmp -s "$work/in.raw" "$work/out.raw" && ok "$format ${w}x$h passes through" ||
      fail "$format ${w}x$h: grey is changed"; return ;;
    RGBA | BGRA | ARGB | ABGR | RGBx | BGRx)
      "$tool" rgba "$format" "$w" "$h" "$pad" <"$work/in.raw" >"$work/in.rgba"
      "$rgba_correct" "$tag" "$w" "$h" "$work/in.rgba" "$work/want" || { fail "$format: rgba_correct"; return; } ;;
    *)
      "$tool" y4m "$format" "$w" "$h" "$pad" <"$work/in.raw" >"$work/in.y4m"
      "$quenlor" --angle "$angle" --quiet "$work/in.y4m" "$work/want" || { fail "$format: the command"; return; } ;;
  esac
  local said
  said=$("$tool" compare "$format" "$w" "$h" "$pad" "$work/in.raw" "$work/out.raw" "$work/want") &&
    ok "$said" || fail "$said"
}

# Every format; odd sides and padded rows on some of each kind, 4:2:0 at
# sizes that are not even.
check I420 33 17 0 3
check I420 64 48 12 2
check YV12 31 9 4 2
check Y42B 35 11 0 2
check Y444 17 13 6 2
check NV12 33 17 0 3
check NV12 40 20 8 2
check NV21 29 15 2 2
check I420_10LE 33 17 0 3
check I420_10LE 40 24 10 2
check I422_10LE 27 11 0 2
check Y444_10LE 19 9 4 2
check I420_12LE 33 17 0 2
check I422_12LE 21 7 6 2
check Y444_12LE 15 11 0 2
check Y444_16LE 23 9 2 2
check P010_10LE 33 17 0 3
check P010_10LE 36 18 12 2
check P012_LE 25 13 0 2
check P016_LE 31 11 4 2
for f in RGBA BGRA ARGB ABGR RGBx BGRx; do check "$f" 37 11 8 2; done
# Frames large enough to be shared out in slices (some cut rows in two), on
# one thread and on three.
for threads in 1 3; do
  check I420_10LE 1026 582 6 2 $threads
  check NV12 1026 582 2 2 $threads
  check BGRA 700 200 4 2 $threads
done
check GRAY8 33 17 0 2
check GRAY16_LE 33 17 6 2

# frames_of RAW FIRST COUNT FRAME_BYTES OUT: frames FIRST.. of a raw file.
frames_of() { dd if="$1" of="$5" bs="$4" skip="$2" count="$3" status=none; }

# Keyframes: each frame at its own time's angle (see keyframed.cpp), played
# through, and after a flushing seek to frame 3 made in PAUSED (the frames
# before it are then dropped unrendered).
tags=(-30 -12 6 24 42 60 12.3 12.3)
keyframes() {  # FORMAT W H PAD SEEK [STATE [FRAMES]]
  local format=$1 w=$2 h=$3 pad=$4 seek=$5 state=${6:-} n=${7:-8} layout bytes
  layout=$("$tool" layout "$format" "$w" "$h" "$pad")
  bytes=$(sed 's/.*frame-size=\([0-9]*\).*/\1/' <<<"$layout")
  "$tool" make "$format" "$w" "$h" "$pad" "$n" "$w" >"$work/k-in.raw"
  local args=("$work/k-in.raw" "$work/k-out.raw" "$layout")
  [ "$seek" -gt 0 ] && args+=(--seek "$seek")
  [ -n "$state" ] && args+=(--rounding-toward-zero)
  "$keyframed" "${args[@]}" || { fail "keyframed ${args[*]}"; return; }
  local size frames
  size=$(stat -c %s "$work/k-out.raw")
  frames=$((size / bytes))
  if [ "$frames" -ne $((n - seek)) ] || [ $((frames * bytes)) -ne "$size" ]; then
    fail "keyframes $format seek $seek: $size bytes, not $((n - seek)) frames of $bytes"
    return
  fi
  local i k bad=0
  for ((i = 0; i < frames; i++)); do
    k=$((seek + i))
    frames_of "$work/k-in.raw" "$k" 1 "$bytes" "$work/k-in1.raw"
    frames_of "$work/k-out.raw" "$i" 1 "$bytes" "$work/k-out1.raw"
    "$tool" y4m "$format" "$w" "$h" "$pad" <"$work/k-in1.raw" |
      "$quenlor" --angle "${tags[$k]}" --quiet - "$work/k-want.y4m"
    "$tool" compare "$format" "$w" "$h" "$pad" "$work/k-in1.raw" "$work/k-out1.raw" "$work/k-want.y4m" >"$work/k.said" ||
      { fail "keyframes $format seek $seek, frame $k at ${tags[$k]} degrees: $(cat "$work/k.said")"; bad=1; }
  done
  [ $bad -eq 0 ] && ok "keyframes $format ${w}x$h$([ "$seek" -gt 0 ] && echo ", after a flushing seek to frame $seek")$([ -n "$state" ] && echo ", streaming threads rounding toward zero"): each of $frames frames at its own time's angle"
}
keyframes I420_10LE 33 17 0 0
keyframes NV12 32 16 4 3
# The streaming threads in another floating-point state (they inherit the
# application's): the same bytes. Rounding toward zero changes a few pairs
# in a million, and at 12.3 degrees (frames 6 and 7) but not at the whole
# degrees before: frames of half a million pairs, from a seek to frame 6.
keyframes Y444_16LE 1024 512 0 6 toward-zero

# Caps changed mid-stream: concat hands the element an 8-bit 4:2:0 stream,
# then a 10-bit 4:4:4 one of another size, then an RGBA one; each part is
# the command's (or rgba_correct's) bytes on its own.
"$tool" make I420 33 17 0 2 1 >"$work/a.raw"
"$tool" make Y444_10LE 20 12 0 2 2 >"$work/b.raw"
"$tool" make RGBA 16 8 0 2 3 >"$work/c.raw"
# shellcheck disable=SC2046
if gst-launch-1.0 -q concat name=c ! quenlor angle=$angle ! filesink location="$work/abc.raw" \
  filesrc location="$work/a.raw" ! rawvideoparse $("$tool" layout I420 33 17 0) framerate=25/1 ! c. \
  filesrc location="$work/b.raw" ! rawvideoparse $("$tool" layout Y444_10LE 20 12 0) framerate=25/1 ! c. \
  filesrc location="$work/c.raw" ! rawvideoparse $("$tool" layout RGBA 16 8 0) framerate=25/1 ! c. 2>"$work/gst.err"; then
  a=$(stat -c %s "$work/a.raw") b=$(stat -c %s "$work/b.raw")
  dd if="$work/abc.raw" of="$work/a.out" bs=1 count="$a" status=none
  dd if="$work/abc.raw" of="$work/b.out" bs=1 skip="$a" count="$b" status=none
  dd if="$work/abc.raw" of="$work/c.out" bs=1 skip=$((a + b)) status=none
  "$tool" y4m I420 33 17 0 <"$work/a.raw" | "$quenlor" --angle $angle --quiet - "$work/a.want"
  "$tool" y4m Y444_10LE 20 12 0 <"$work/b.raw" | "$quenlor" --angle $angle --quiet - "$work/b.want"
  "$rgba_correct" $tag 16 8 "$work/c.raw" "$work/c.want"
  if "$tool" compare I420 33 17 0 "$work/a.raw" "$work/a.out" "$work/a.want" >/dev/null &&
    "$tool" compare Y444_10LE 20 12 0 "$work/b.raw" "$work/b.out" "$work/b.want" >/dev/null &&
    "$tool" compare RGBA 16 8 0 "$work/c.raw" "$work/c.out" "$work/c.want" >/dev/null; then
    ok "caps changed mid-stream (I420 33x17, Y444_10LE 20x12, RGBA 16x8): each part equal"
  else
    fail "caps changed mid-stream: a part differs"
  fi
else
  fail "caps changed mid-stream: gst-launch-1.0: $(head -n 3 "$work/gst.err")"
fi

# A CPU level the machine does not know is an error that names it.
if QUENLOR_CPU=bogus gst-launch-1.0 -q videotestsrc num-buffers=1 ! quenlor ! fakesink >/dev/null 2>"$work/cpu.err"; then
  fail "QUENLOR_CPU=bogus: the pipeline ran"
elif grep -q "bogus" "$work/cpu.err"; then
  ok "QUENLOR_CPU=bogus stops the pipeline with an error naming it"
else
  fail "QUENLOR_CPU=bogus: $(head -n 3 "$work/cpu.err")"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
