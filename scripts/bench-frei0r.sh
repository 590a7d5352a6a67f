#!/usr/bin/env bash
# The frei0r effect against frei0r's own hueshift0r in one ffmpeg pipeline:
# 60 frames of 1080p RGBA, one thread: the photograph, the photograph with
# temporal noise, ffmpeg's moving test pattern, 60 different random frames and
# one random frame repeated. A filter's net time is the pipeline's time minus
# the same pipeline without a filter; each pipeline runs REPS times,
# interleaved, the fastest counts. Then several instances at once (GStreamer,
# melt), peak memory, and the address-space limits each filter fails under.
#   bash scripts/bench-frei0r.sh [REPS] [OTHER_QUENLOR_DIR]
# With OTHER_QUENLOR_DIR (a folder holding another build's quenlor.so), that
# build runs in the same rounds as "before".
set -euo pipefail
cd "$(dirname "$0")/.."
reps=${1:-7}
other=${2:-}
bash scripts/setup.sh --with-bench
bash scripts/build.sh native
[ -f /usr/lib/frei0r-1/hueshift0r.so ] || { echo "bench-frei0r: no /usr/lib/frei0r-1/hueshift0r.so (frei0r-plugins)" >&2; exit 1; }
export FREI0R_PATH=$PWD/build/native/frei0r:/usr/lib/frei0r-1
data=build/bench-data
mkdir -p "$data"
photo=$(bash scripts/fetch-photo.sh)
[ -f "$data/photo-1080p.rgba" ] || ffmpeg -v error -y -i "$photo" \
  -vf "$(bash scripts/fetch-photo.sh --filter)" -frames:v 1 \
  -f rawvideo -pix_fmt rgba "$data/photo-1080p.rgba"
[ -f "$data/random-1080p.rgba" ] || head -c $((1920 * 1080 * 4)) /dev/urandom >"$data/random-1080p.rgba"
[ -f "$data/random-60x1080p.rgba" ] || head -c $((1920 * 1080 * 4 * 60)) /dev/urandom >"$data/random-60x1080p.rgba"

# 12.5 degrees: quenlor's angle 0.5 + 12.5 / 400; hueshift0r's hue is the
# fraction of a whole turn.
declare -A filters=(
  [none]="null"
  [quenlor]="frei0r=filter_name=quenlor:filter_params=0.53125"
  [before]="frei0r=filter_name=quenlor:filter_params=0.53125"
  [hueshift0r]="frei0r=filter_name=hueshift0r:filter_params=0.0347222"
)
names="none quenlor hueshift0r"
[ -n "$other" ] && names="none before quenlor hueshift0r"
pictures="photograph noisy-photograph pattern random-frames random-repeated"
input() {
  case $1 in
    photograph) echo "-stream_loop 59 -f rawvideo -pix_fmt rgba -s 1920x1080 -i $data/photo-1080p.rgba" ;;
    noisy-photograph) echo "-stream_loop 59 -f rawvideo -pix_fmt rgba -s 1920x1080 -i $data/photo-1080p.rgba" ;;
    pattern) echo "-f lavfi -i testsrc2=s=1920x1080:r=25" ;;
    random-frames) echo "-f rawvideo -pix_fmt rgba -s 1920x1080 -i $data/random-60x1080p.rgba" ;;
    random-repeated) echo "-stream_loop 59 -f rawvideo -pix_fmt rgba -s 1920x1080 -i $data/random-1080p.rgba" ;;
  esac
}
# Temporal noise on the photograph, about 330K colours a frame, made in the
# pipeline (so the run without a filter pays for it too).
before_filter() { [ "$1" = noisy-photograph ] && echo "noise=alls=12:allf=t," || true; }
seconds() {  # INPUT FILTER FREI0R_PATH: one run's wall-clock time
  local start end
  start=$(date +%s.%N)
  # shellcheck disable=SC2046
  FREI0R_PATH=$3 ffmpeg -v error -nostdin -threads 1 -filter_threads 1 $(input "$1") -frames:v 60 \
    -vf "format=rgba,$(before_filter "$1")$2" -f rawvideo -pix_fmt rgba -y /dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

declare -A best
for picture in $pictures; do
  for ((r = 0; r < reps; r++)); do
    for f in $names; do
      path=$FREI0R_PATH
      [ "$f" = before ] && path=$other:/usr/lib/frei0r-1
      t=$(seconds "$picture" "${filters[$f]}" "$path")
      key=$picture/$f
      if [ -z "${best[$key]:-}" ] || [ "$(echo "$t < ${best[$key]}" | bc)" -eq 1 ]; then best[$key]=$t; fi
    done
  done
done

echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores; fastest of $reps runs"
echo "| picture | no filter | quenlor (net) | hueshift0r (net) | quenlor / hueshift0r |$([ -n "$other" ] && echo " before (net) | before / hueshift0r |")"
echo "|---|---|---|---|---|$([ -n "$other" ] && echo "---|---|")"
for picture in $pictures; do
  none=${best[$picture/none]}
  q=$(echo "${best[$picture/quenlor]} - $none" | bc)
  h=$(echo "${best[$picture/hueshift0r]} - $none" | bc)
  extra=""
  if [ -n "$other" ]; then
    b=$(echo "${best[$picture/before]} - $none" | bc)
    extra=$(printf ' %.3f s | %.2f |' "$b" "$(echo "$b / $h" | bc -l)")
  fi
  printf '| %s | %.3f s | %.3f s (%.3f) | %.3f s (%.3f) | %.2f |%s\n' "$picture" "$none" \
    "${best[$picture/quenlor]}" "$q" "${best[$picture/hueshift0r]}" "$h" "$(echo "$q / $h" | bc -l)" "$extra"
done

# Peak memory (resident set, GNU time's %M) of many instances: a chain of 100
# on a 64 x 64 noise picture in ffmpeg, and melt with 8 effects rendering MLT's
# noise producer at 1080p on 16 threads.
chain() {
  local c=$1 k
  for ((k = 1; k < 100; k++)); do c="$c,$1"; done
  echo "$c"
}
[ -f "$data/noise-64.rgba" ] || head -c $((64 * 64 * 4 * 30)) /dev/urandom >"$data/noise-64.rgba"
peak_chain() {  # FILTER FREI0R_PATH
  FREI0R_PATH=$2 /usr/bin/time -f %M ffmpeg -v error -nostdin -f rawvideo -pix_fmt rgba -s 64x64 \
    -i "$data/noise-64.rgba" -vf "$(chain "$1")" -f rawvideo -pix_fmt rgba -y /dev/null 2>&1 | tail -n 1
}
peak_melt() {  # FILTER ANGLE FREI0R_PATH
  local filters=() k
  for ((k = 0; k < 8; k++)); do filters+=(-filter "frei0r.$1" "$2"); done
  FREI0R_PATH=$3 /usr/bin/time -f %M melt -silent -profile atsc_1080p_25 noise: out=24 "${filters[@]}" \
    -consumer avformat:/dev/null f=rawvideo pix_fmt=rgba real_time=-16 </dev/null 2>&1 | tail -n 1
}
echo
echo "| peak memory | quenlor | hueshift0r | quenlor / hueshift0r |$([ -n "$other" ] && echo " before | before / hueshift0r |")"
echo "|---|---|---|---|$([ -n "$other" ] && echo "---|---|")"
row() {  # NAME QUENLOR_KB HUESHIFT_KB [BEFORE_KB]
  local extra=""
  [ -n "${4:-}" ] && extra=$(printf ' %d MB | %.2f |' $(($4 / 1024)) "$(echo "$4 / $3" | bc -l)")
  printf '| %s | %d MB | %d MB | %.2f |%s\n' "$1" $(($2 / 1024)) $(($3 / 1024)) "$(echo "$2 / $3" | bc -l)" "$extra"
}
q=$(peak_chain "frei0r=filter_name=quenlor:filter_params=0.53125" "$FREI0R_PATH")
h=$(peak_chain "frei0r=filter_name=hueshift0r:filter_params=0.0347222" "$FREI0R_PATH")
b=""; [ -n "$other" ] && b=$(peak_chain "frei0r=filter_name=quenlor:filter_params=0.53125" "$other:/usr/lib/frei0r-1")
row "100 chained instances, 64 x 64 noise, ffmpeg" "$q" "$h" "$b"
q=$(peak_melt quenlor angle=0.53125 "$FREI0R_PATH")
h=$(peak_melt hueshift0r hue=0.0347222 "$FREI0R_PATH")
b=""; [ -n "$other" ] && b=$(peak_melt quenlor angle=0.53125 "$other:/usr/lib/frei0r-1")
row "8 effects, 1080p noise, melt on 16 threads" "$q" "$h" "$b"

# Several instances at different angles on several threads: a GStreamer tee
# into 8 queues, each an instance at its own angle, on 30 frames of the
# photograph (wall-clock seconds); melt with the angle keyframed every frame,
# 8 slice threads, 50 frames of MLT's noise (CPU seconds, user and system).
tee_seconds() {  # ELEMENT PROPERTY FREI0R_PATH
  local branches="" k start end
  for ((k = 0; k < 8; k++)); do
    branches="$branches t. ! queue ! frei0r-filter-$1 $2=0.$((51 + k)) ! fakesink sync=false"
  done
  # A registry for each FREI0R_PATH, so that each run finds its own effect;
  # made before the timing.
  local registry=$data/gst-registry-$(md5sum <<<"$3" | cut -c1-8).bin
  GST_REGISTRY=$registry FREI0R_PATH=$3 gst-inspect-1.0 "frei0r-filter-$1" >/dev/null
  start=$(date +%s.%N)
  # shellcheck disable=SC2086
  GST_REGISTRY=$registry FREI0R_PATH=$3 gst-launch-1.0 -q multifilesrc location="$data/photo-1080p.rgba" loop=true num-buffers=30 \
    ! rawvideoparse width=1920 height=1080 format=rgba framerate=25/1 ! tee name=t $branches
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
melt_cpu() {  # FILTER PROPERTY FREI0R_PATH
  FREI0R_PATH=$3 /usr/bin/time -f "%U %S" melt -silent -profile atsc_1080p_25 noise: out=49 \
    -filter "frei0r.$1" "$2=0=0.40;49=0.60" -consumer avformat:/dev/null f=rawvideo pix_fmt=rgba real_time=-8 \
    </dev/null 2>&1 | tail -n 1 | awk '{print $1 + $2}'
}
best_of() {  # COMMAND...: the least of REPS runs
  local best="" t r
  for ((r = 0; r < reps; r++)); do
    t=$("$@")
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc)" -eq 1 ]; then best=$t; fi
  done
  echo "$best"
}
echo
echo "| several instances | quenlor | hueshift0r | quenlor / hueshift0r |$([ -n "$other" ] && echo " before | before / hueshift0r |")"
echo "|---|---|---|---|$([ -n "$other" ] && echo "---|---|")"
several() {  # NAME QUENLOR HUESHIFT [BEFORE]
  local extra=""
  [ -n "${4:-}" ] && extra=$(printf ' %.2f s | %.2f |' "$4" "$(echo "$4 / $3" | bc -l)")
  printf '| %s | %.2f s | %.2f s | %.2f |%s\n' "$1" "$2" "$3" "$(echo "$2 / $3" | bc -l)" "$extra"
}
if command -v gst-launch-1.0 >/dev/null && gst-inspect-1.0 frei0r >/dev/null 2>&1; then
  q=$(best_of tee_seconds quenlor angle "$FREI0R_PATH")
  h=$(best_of tee_seconds hueshift0r hue "$FREI0R_PATH")
  b=""; [ -n "$other" ] && b=$(best_of tee_seconds quenlor angle "$other:/usr/lib/frei0r-1")
  several "GStreamer tee into 8 queues at 8 angles, 30 frames 1080p (wall clock)" "$q" "$h" "$b"
fi
q=$(best_of melt_cpu quenlor angle "$FREI0R_PATH")
h=$(best_of melt_cpu hueshift0r hue "$FREI0R_PATH")
b=""; [ -n "$other" ] && b=$(best_of melt_cpu quenlor angle "$other:/usr/lib/frei0r-1")
several "melt, angle keyframed every frame, real_time=-8, 50 frames 1080p (CPU)" "$q" "$h" "$b"

# Address-space limits (ulimit -v, 320 to 960 MiB in steps of 16) under which
# ffmpeg cannot run the photograph through a filter into libx264 (which opens
# after the first frame is filtered): any a filter adds to hueshift0r's.
failing_limits() {  # FILTER FREI0R_PATH
  local mib failed=""
  for ((mib = 320; mib <= 960; mib += 16)); do
    (ulimit -v $((mib * 1024)); FREI0R_PATH=$2 ffmpeg -v quiet -nostdin -threads 1 -filter_threads 1 -f rawvideo \
      -pix_fmt rgba -s 1920x1080 -i "$data/photo-1080p.rgba" -frames:v 3 -vf "format=rgba,$1" -c:v libx264 \
      -threads 1 -f null -) 2>/dev/null || failed="$failed $mib"
  done
  echo "${failed:- none}"
}
echo
echo "ulimit -v (MiB) under which ffmpeg fails: quenlor$(failing_limits "${filters[quenlor]}" "$FREI0R_PATH");" \
  "hueshift0r$(failing_limits "${filters[hueshift0r]}" "$FREI0R_PATH");" \
  "no filter$(failing_limits null "$FREI0R_PATH")$([ -n "$other" ] && echo "; before$(failing_limits "${filters[quenlor]}" "$other:/usr/lib/frei0r-1")")"
