#!/usr/bin/env bash
# The GStreamer element against what a GStreamer user would pick instead, in
# one gst-launch-1.0 pipeline each: the photograph as I420 (8 bits) and
# I420_10LE (10 bits), 1080p and 4K, read from memory by multifilesrc into
# rawvideoparse, through
#   identity     nothing done: the pipeline's own cost, about one copy of each frame
#   quenlor      the element, in place, on its own samples
#   videobalance videobalance's hue (8 bits; at 10 bits through videoconvert to
#                I420 and back, as it takes no deeper format)
#   hueshift0r   frei0r's hueshift0r through videoconvert to RGBA and back,
#                the route the frei0r effect takes too
# on one thread (quenlor n-threads=1, videoconvert n-threads=1) and on all.
# A filter's net time is the pipeline's time minus identity's; each pipeline
# runs REPS times, interleaved, the fastest counts.
#   bash scripts/bench-gstreamer.sh [REPS]
set -euo pipefail
cd "$(dirname "$0")/.."
reps=${1:-3}
bash scripts/setup.sh --with-bench
bash scripts/build.sh native
command -v gst-launch-1.0 >/dev/null || { echo "bench-gstreamer: no gst-launch-1.0" >&2; exit 1; }
data=build/bench-data
mkdir -p "$data"
photo=$(bash scripts/fetch-photo.sh)
export GST_PLUGIN_PATH=$PWD/build/native/gst
export FREI0R_PATH=/usr/lib/frei0r-1
# A registry of its own, made before the timing.
export GST_REGISTRY=$data/gst-registry-bench.bin
gst-inspect-1.0 quenlor >/dev/null
have_frei0r=0
gst-inspect-1.0 frei0r-filter-hueshift0r >/dev/null 2>&1 && have_frei0r=1
gst-inspect-1.0 videobalance >/dev/null 2>&1 || { echo "bench-gstreamer: no videobalance (gstreamer1.0-plugins-good)" >&2; exit 1; }

declare -A pix=([I420]=yuv420p [I420_10LE]=yuv420p10le) size=([1080p]=1920x1080 [4K]=3840x2160)
declare -A frames=([1080p]=60 [4K]=20)
for format in I420 I420_10LE; do
  for s in 1080p 4K; do
    f=$data/photo-$s-$format.yuv
    [ -f "$f" ] || ffmpeg -v error -y -i "$photo" -vf "scale=${size[$s]/x/:}:force_original_aspect_ratio=increase,crop=${size[$s]/x/:}" \
      -frames:v 1 -f rawvideo -pix_fmt "${pix[$format]}" "$f"
  done
done

# 12.5 degrees: videobalance's hue is a half turn's fraction, hueshift0r's a whole turn's.
filter() {  # NAME FORMAT THREADS
  local vc="videoconvert n-threads=$3"
  case $1 in
    identity) echo "identity" ;;
    quenlor) echo "quenlor angle=12.5 n-threads=$3" ;;
    videobalance)
      if [ "$2" = I420 ]; then echo "videobalance hue=0.0694444"; else
        echo "$vc ! video/x-raw,format=I420 ! videobalance hue=0.0694444 ! $vc ! video/x-raw,format=$2"; fi ;;
    hueshift0r) echo "$vc ! video/x-raw,format=RGBA ! frei0r-filter-hueshift0r hue=0.0347222 ! $vc ! video/x-raw,format=$2" ;;
  esac
}
seconds() {  # FORMAT SIZE FILTER THREADS
  local w=${size[$2]%x*} h=${size[$2]#*x} start end
  start=$(date +%s.%N)
  # shellcheck disable=SC2046
  gst-launch-1.0 -q multifilesrc location="$data/photo-$2-$1.yuv" loop=true num-buffers="${frames[$2]}" \
    ! rawvideoparse format="$(tr 'A-Z_' 'a-z-' <<<"$1")" width="$w" height="$h" framerate=25/1 \
    ! $(filter "$3" "$1" "$4") ! fakesink sync=false
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

names="identity quenlor videobalance"
[ $have_frei0r -eq 1 ] && names="$names hueshift0r"
all=$(nproc)
declare -A best
for format in I420 I420_10LE; do
  for s in 1080p 4K; do
    for threads in 1 0; do
      for ((r = 0; r < reps; r++)); do
        for n in $names; do
          t=$(seconds "$format" "$s" "$n" "$threads")
          key=$format/$s/$threads/$n
          if [ -z "${best[$key]:-}" ] || [ "$(echo "$t < ${best[$key]}" | bc)" -eq 1 ]; then best[$key]=$t; fi
        done
      done
    done
  done
done

ms() { echo "$1 * 1000 / $2" | bc -l; }  # SECONDS FRAMES: per frame, in ms
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $all cores; fastest of $reps runs; ms a frame"
echo "| format | size | threads | identity | quenlor (net) | videobalance (net) | hueshift0r (net) | quenlor / videobalance | quenlor / identity |"
echo "|---|---|---|---|---|---|---|---|---|"
for format in I420 I420_10LE; do
  for s in 1080p 4K; do
    for threads in 1 0; do
      k=$format/$s/$threads n=${frames[$s]}
      base=${best[$k/identity]}
      q=$(echo "${best[$k/quenlor]} - $base" | bc)
      v=$(echo "${best[$k/videobalance]} - $base" | bc)
      hs="-"
      [ $have_frei0r -eq 1 ] && hs=$(printf '%.2f' "$(ms "$(echo "${best[$k/hueshift0r]} - $base" | bc)" "$n")")
      printf '| %s | %s | %s | %.2f | %.2f | %.2f | %s | %.2f | %.2f |\n' "$format" "$s" \
        "$([ "$threads" = 0 ] && echo "all ($all)" || echo 1)" "$(ms "$base" "$n")" "$(ms "$q" "$n")" \
        "$(ms "$v" "$n")" "$hs" "$(echo "$q / $v" | bc -l)" "$(echo "$q / $base" | bc -l)"
    done
  done
done
