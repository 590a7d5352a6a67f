#!/usr/bin/env bash
# One real host loads the installed quenlor.so and corrects raw RGBA frames: its
# output must equal the project's own RGBA path (rgba_correct) byte for byte.
# Usage: hosts_test.sh ffmpeg|melt|gstreamer BUILD_DIR RGBA_CORRECT PHOTO
# Exits 77 (skipped) only when the host is not installed.
set -uo pipefail
host=$1 build=$2 rgba_correct=$3 photo=$4
angle=0.53125 tag=125  # 12.5 degrees

skip() { echo "SKIP: $1 is not installed (bash scripts/setup.sh installs it)"; exit 77; }
command -v ffmpeg >/dev/null || skip "ffmpeg"
case $host in
  ffmpeg) ;;
  melt) command -v melt >/dev/null || skip "melt" ;;
  gstreamer)
    command -v gst-launch-1.0 >/dev/null || skip "gst-launch-1.0 (gstreamer1.0-tools)"
    gst-inspect-1.0 rawvideoparse >/dev/null 2>&1 || skip "GStreamer's rawvideoparse (gstreamer1.0-plugins-bad)"
    gst-inspect-1.0 frei0r >/dev/null 2>&1 || skip "GStreamer's frei0r plug-in (gstreamer1.0-plugins-bad)"
    ;;
  *) echo "unknown host $host" >&2; exit 2 ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $1"; failed=$((failed + 1)); }

# The hosts find the plug-in where cmake --install puts it.
cmake --install "$build" --prefix "$work/prefix" >/dev/null || { echo "FAILED: cmake --install"; exit 1; }
export FREI0R_PATH=$work/prefix/lib/frei0r-1
[ -f "$FREI0R_PATH/quenlor.so" ] || { echo "FAILED: no lib/frei0r-1/quenlor.so after cmake --install"; exit 1; }

# Raw RGBA test pictures: the photograph cut to WxH, and a moving test pattern
# whose alpha varies from pixel to pixel and frame to frame.
photo_rgba() {
  ffmpeg -v error -y -i "$photo" -vf "scale=$1:$2:force_original_aspect_ratio=increase,crop=$1:$2" \
    -frames:v 1 -f rawvideo -pix_fmt rgba "$3"
}
pattern_rgba() {
  ffmpeg -v error -y -f lavfi -i "testsrc2=s=$1x$2:r=25,format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='mod(7*X+3*Y+40*N,256)'" \
    -frames:v "$3" -f rawvideo -pix_fmt rgba "$4"
}

# equals NAME W H IN OUT: OUT is IN through the project's own path, and changed.
equals() {
  local name=$1 w=$2 h=$3 in=$4 out=$5
  if ! "$rgba_correct" "$tag" "$w" "$h" "$in" "$work/want.rgba"; then fail "$name: rgba_correct"; return; fi
  if [ ! -s "$out" ]; then fail "$name: the host wrote nothing"; return; fi
  if ! cmp -s "$work/want.rgba" "$out"; then
    fail "$name: $host's output differs from the project's RGBA path in $(cmp -l "$work/want.rgba" "$out" 2>/dev/null | wc -l) bytes ($(stat -c %s "$out") against $(stat -c %s "$work/want.rgba") bytes)"
    return
  fi
  cmp -s "$in" "$out" && { fail "$name: the output equals the input"; return; }
  echo "ok: $name ($w x $h, $(($(stat -c %s "$out") / (w * h * 4))) frames) equals the project's RGBA path"
}

case $host in
  ffmpeg)
    # Widths that are a multiple of 16: ffmpeg's frei0r filter pads other rows.
    run_ffmpeg() {
      ffmpeg -v error -y -f rawvideo -pix_fmt rgba -s "$1x$2" -i "$3" \
        -vf "frei0r=filter_name=quenlor:filter_params=$angle" -f rawvideo -pix_fmt rgba "$4" || fail "ffmpeg on $3"
    }
    photo_rgba 640 360 "$work/photo.rgba"
    run_ffmpeg 640 360 "$work/photo.rgba" "$work/photo-out.rgba"
    equals "photograph" 640 360 "$work/photo.rgba" "$work/photo-out.rgba"
    pattern_rgba 320 240 3 "$work/pattern.rgba"
    run_ffmpeg 320 240 "$work/pattern.rgba" "$work/pattern-out.rgba"
    equals "test pattern" 320 240 "$work/pattern.rgba" "$work/pattern-out.rgba"
    # A chain of 100 instances fits in the address space that 100 of frei0r's
    # own hueshift0r fit in.
    chain() {  # FILTER: 100 of it, joined
      local c=$1 k
      for ((k = 1; k < 100; k++)); do c="$c,$1"; done
      echo "$c"
    }
    head -c $((64 * 64 * 4 * 2)) /dev/urandom >"$work/noise.rgba"
    limit=6000000
    if [ -f /usr/lib/frei0r-1/hueshift0r.so ] && [ "${QUENLOR_SANITIZED:-0}" != 1 ]; then
      (ulimit -v $limit; FREI0R_PATH=$FREI0R_PATH:/usr/lib/frei0r-1 ffmpeg -v error -y -f rawvideo -pix_fmt rgba -s 64x64 \
        -i "$work/noise.rgba" -vf "$(chain frei0r=filter_name=hueshift0r:filter_params=0.1)" \
        -f rawvideo -pix_fmt rgba "$work/hueshift.rgba") || fail "100 hueshift0r under ulimit -v $limit (the limit is too low here)"
    fi
    if (ulimit -v $limit; ffmpeg -v error -y -f rawvideo -pix_fmt rgba -s 64x64 -i "$work/noise.rgba" \
          -vf "$(chain "frei0r=filter_name=quenlor:filter_params=$angle")" -f rawvideo -pix_fmt rgba "$work/chain.rgba"); then
      cp "$work/noise.rgba" "$work/chained.rgba"
      for ((k = 0; k < 100; k++)); do
        "$rgba_correct" "$tag" 64 64 "$work/chained.rgba" "$work/next.rgba" && mv "$work/next.rgba" "$work/chained.rgba"
      done
      if cmp -s "$work/chained.rgba" "$work/chain.rgba"; then
        echo "ok: 100 chained instances under ulimit -v $limit equal the project's RGBA path 100 times"
      else
        fail "100 chained instances differ from the project's RGBA path 100 times"
      fi
    else
      fail "100 chained instances under ulimit -v $limit"
    fi
    ;;
  melt)
    # A profile of the picture's own size with square pixels lets MLT hand the
    # bytes through unscaled. What the filter is given is what melt renders
    # without it.
    profile() {
      cat >"$work/profile" <<PROFILE
description=${w}x$h square pixels
frame_rate_num=25
frame_rate_den=1
width=$w
height=$h
progressive=1
sample_aspect_num=1
sample_aspect_den=1
display_aspect_num=$w
display_aspect_den=$h
colorspace=709
PROFILE
    }
    # melt itself races under load: its avformat consumer can stop before the
    # first frame, and melt then exits 0 or waits forever, having written
    # nothing. Only such an empty render is tried again, a few times, each
    # bounded in time (one takes well under a second); any bytes written,
    # right or wrong, are judged as they are.
    # render [ARGS]: the photograph's three frames with ARGS; render_source
    # SOURCE [ARGS]: SOURCE (a project) in its place.
    render() { render_source "$work/photo.png" out=2 "$@"; }
    render_source() {
      local try status
      for try in 1 2 3 4 5; do
        timeout 20 melt -silent -profile "$work/profile" "$@" \
          -consumer "avformat:$work/melt.rgba" f=rawvideo pix_fmt=rgba >"$work/melt.log" 2>&1 </dev/null
        status=$?
        [ -s "$work/melt.rgba" ] && break
        [ "$status" -eq 0 ] || [ "$status" -eq 124 ] || break
      done
      [ "$status" -eq 0 ] || { cat "$work/melt.log"; fail "melt (status $status)"; return 1; }
      [ -s "$work/melt.rgba" ]
    }
    # picture W H: the photograph cut to W x H as melt's input, and what melt
    # renders of it without a filter.
    picture() {
      w=$1 h=$2
      photo_rgba "$w" "$h" "$work/photo.rgba"
      ffmpeg -v error -y -f rawvideo -pix_fmt rgba -s "${w}x$h" -i "$work/photo.rgba" "$work/photo.png"
      profile
      render && mv "$work/melt.rgba" "$work/given.rgba"
      cmp -s "$work/photo.rgba" <(head -c $((w * h * 4)) "$work/given.rgba") || fail "melt changed the picture before any filter"
    }
    picture 333 201
    render -filter frei0r.quenlor angle=$angle
    equals "odd-sized photograph" $w $h "$work/given.rgba" "$work/melt.rgba"
    mv "$work/melt.rgba" "$work/direct.rgba"
    # Projects (Shotcut's, Kdenlive's) save the parameter by its index, "0",
    # and keyframes as a list of frame=value.
    project() {  # VALUE: the photograph's three frames with the filter saved as "0"=VALUE
      cat >"$work/project.mlt" <<PROJECT
<?xml version="1.0" encoding="utf-8"?>
<mlt LC_NUMERIC="C">
  <producer id="photo" in="0" out="2">
    <property name="resource">$work/photo.png</property>
    <filter id="quenlor">
      <property name="mlt_service">frei0r.quenlor</property>
      <property name="0">$1</property>
    </filter>
  </producer>
</mlt>
PROJECT
      render_source "$work/project.mlt"
    }
    if project $angle; then
      if cmp -s "$work/direct.rgba" "$work/melt.rgba"; then
        echo "ok: a project holding the filter as \"0\"=$angle renders the bytes of the filter attached directly"
      else
        fail "a project holding the filter as \"0\"=$angle differs from the filter attached directly"
      fi
    fi
    # One frame at each keyframe: 12.5, 40.0 and -80.0 degrees.
    if project "0=$angle;1=0.6;2=0.3"; then
      frame=$((w * h * 4))
      for k in 0 1 2; do
        tail -c +$((k * frame + 1)) "$work/given.rgba" | head -c $frame >"$work/given-$k.rgba"
        tail -c +$((k * frame + 1)) "$work/melt.rgba" | head -c $frame >"$work/keyed-$k.rgba"
      done
      for frame_tag in 0:125 1:400 2:-800; do
        k=${frame_tag%%:*} tag=${frame_tag#*:}
        equals "keyframe $k of a project (tag $tag)" $w $h "$work/given-$k.rgba" "$work/keyed-$k.rgba"
      done
      tag=125
    fi
    # MLT's slice threads: one instance per slice height, updated on every
    # slice of a frame at once. The same bytes as one thread, for every count.
    picture 1920 1080
    render -filter frei0r.quenlor angle=$angle threads=1 && mv "$work/melt.rgba" "$work/one-thread.rgba"
    equals "photograph on one slice thread" $w $h "$work/given.rgba" "$work/one-thread.rgba"
    for threads in 0 2 4; do
      if render -filter frei0r.quenlor angle=$angle threads=$threads; then
        if cmp -s "$work/one-thread.rgba" "$work/melt.rgba"; then
          echo "ok: threads=$threads gives the bytes of one thread"
        else
          fail "threads=$threads differs from one thread"
        fi
      fi
    done
    ;;
  gstreamer)
    export GST_REGISTRY=$work/registry.bin  # a registry of its own, made with FREI0R_PATH
    run_gst() {
      gst-launch-1.0 -q filesrc location="$3" ! rawvideoparse width="$1" height="$2" format=rgba framerate=25/1 \
        ! frei0r-filter-quenlor angle=$angle ! filesink location="$4" || fail "gst-launch-1.0 on $3"
    }
    photo_rgba 333 201 "$work/photo.rgba"
    run_gst 333 201 "$work/photo.rgba" "$work/photo-out.rgba"
    equals "odd-sized photograph" 333 201 "$work/photo.rgba" "$work/photo-out.rgba"
    pattern_rgba 161 97 2 "$work/pattern.rgba"
    run_gst 161 97 "$work/pattern.rgba" "$work/pattern-out.rgba"
    equals "odd-sized test pattern" 161 97 "$work/pattern.rgba" "$work/pattern-out.rgba"
    ;;
esac
[ "$failed" -eq 0 ]
