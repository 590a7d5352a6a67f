#!/usr/bin/env bash
# The memo's matrix: Quenlor.auf in its test host under Wine, one thread,
# 1080p, at each CPU level, on each kind of frames (photographs, 30 frames of
# two 8-bit videos, a 10-bit source at full precision, grain, every pair
# distinct, runs of colours, a flat colour, a fooler alternating noise and a
# photograph), warm, at a new setting and on the next frame: its measured walk
# beside the table's own rule (every pixel through it) and the direct step
# alone; then the quenlor command's default beside its memo and --no-memo.
#   bash scripts/bench-memo.sh [REPS] [LEVELS] [plugin|command]   (called by scripts/bench.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
reps=${1:-5}
levels=${2:-reference sse2 avx2}
parts=${3:-plugin command}
data=build/bench-data
work=build/memo-bench
mkdir -p "$data" "$work"

photo=$(bash scripts/fetch-photo.sh)
filter=$(bash scripts/fetch-photo.sh --filter)
if [[ $parts == *plugin* ]]; then
source scripts/wine-prefix.sh
bash scripts/build.sh win32
for use in Measured Table Direct; do cp build/win32/plugin/Quenlor.auf "$work/$use.auf"; done
for jpg in "$(dirname "$photo")"/*.jpg; do
  name=$(basename "$jpg" .jpg)
  name=${name%%_by_*}
  out="$data/memo-photo-$name.rgb"
  [ -f "$out" ] || ffmpeg -v error -y -i "$jpg" -vf "$filter" -frames:v 1 -f rawvideo -pix_fmt rgb24 "$out"
done
# 30 frames of 8-bit video: ffmpeg's test pattern, and the photograph panned
# (each frame through 8-bit 4:2:0, as a camera's file brings it).
video="$data/memo-video-testsrc2.rgb"
[ -f "$video" ] || ffmpeg -v error -y -f lavfi -i "testsrc2=size=1920x1080:rate=30" -frames:v 30 \
  -vf "format=yuv420p,format=rgb24" -f rawvideo -pix_fmt rgb24 "$video"
video="$data/memo-video-pan.rgb"
[ -f "$video" ] || ffmpeg -v error -y -loop 1 -i "$photo" -frames:v 30 \
  -vf "scale=2400:-2,crop=1920:1080:x=n*8:y=(ih-1080)/2,format=yuv420p,format=rgb24" \
  -f rawvideo -pix_fmt rgb24 "$video"

machine="$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), $(wine --version)"
for level in $levels; do
  echo "== Quenlor.auf at $level: ms a 1080p frame, one thread, fastest of $reps"
  QUENLOR_CPU=$level scripts/wine-run.sh build/win32/tests/test_host.exe --memo "$data" "$reps" \
    "$work/Measured.auf" "$work/Table.auf" "$work/Direct.auf" | tr -d '\r'
  echo
done
echo "$machine"
echo
fi
[[ $parts == *command* ]] || exit 0

# The command: its default against the build before the choice (the table or
# memo at every depth and level) and --no-memo, whole process, 30 frames of
# 1080p, median of 5 interleaved runs, output to tmpfs.
bash scripts/build.sh native
rev=$(git log --diff-filter=A --format=%h -- planar/memo_choice.h)~1
rm -rf "$work/memo-src" && mkdir -p "$work/memo-src" && git archive "$rev" | tar -x -C "$work/memo-src"
(cd "$work/memo-src" && cmake --preset native >/dev/null && cmake --build --preset native --target quenlor >/dev/null)
quenlor=build/native/cli/quenlor
memo=$work/memo-src/build/native/cli/quenlor
clips=$data/memo-command
mkdir -p "$clips"
for fmt in yuv420p yuv444p10le yuv422p12le yuv444p16le; do
  [ -f "$clips/photo-$fmt.y4m" ] || ffmpeg -v error -y -loop 1 -i "$photo" -frames:v 30 \
    -vf "scale=2400:-2,crop=1920:1080:x=n*8:y=(ih-1080)/2" -pix_fmt $fmt -strict -1 -f yuv4mpegpipe "$clips/photo-$fmt.y4m"
  [ -f "$clips/pattern-$fmt.y4m" ] || ffmpeg -v error -y -f lavfi -i "testsrc2=size=1920x1080:rate=25" -frames:v 30 \
    -pix_fmt $fmt -strict -1 -f yuv4mpegpipe "$clips/pattern-$fmt.y4m"
  [ -f "$clips/noise-$fmt.y4m" ] || ffmpeg -v error -y -f lavfi -i "nullsrc=size=1920x1080:rate=25" -frames:v 30 \
    -vf "geq=lum='random(1)*255':cb='random(2)*255':cr='random(3)*255'" -pix_fmt $fmt -strict -1 \
    -f yuv4mpegpipe "$clips/noise-$fmt.y4m"
done
# Host pixels (int16 y, cb, cr) from the 16-bit clips: the planes scaled to the
# host's range by a lookup, reordered and packed as if they were RGB planes.
for name in photo pattern noise; do
  [ -f "$clips/$name.yc" ] || ffmpeg -v error -y -i "$clips/$name-yuv444p16le.y4m" \
    -vf "lutyuv=y='val/16':u='mod(val/16+63488,65536)':v='mod(val/16+63488,65536)',shuffleplanes=1:2:0" \
    -f rawvideo -pix_fmt yuv444p16le - |
    ffmpeg -v error -y -f rawvideo -pix_fmt gbrp16le -s 1920x1080 -i - -f rawvideo -pix_fmt rgb48le "$clips/$name.yc"
done
out=$(mktemp -d /dev/shm/quenlor-memo.XXXXXX)
trap 'rm -rf "$out"' EXIT
seconds() {
  local s
  s=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || { echo "bench-memo: $* failed" >&2; exit 1; }
  echo "$(date +%s.%N) - $s" | bc -l
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
for level in ${levels}; do
  echo "== the quenlor command at $level: seconds for 30 frames of 1080p, median of 5"
  echo "| clip | threads | default | memo | --no-memo | default / faster |"
  echo "|---|---|---|---|---|---|"
  for input in photo-yuv420p pattern-yuv420p noise-yuv420p photo-yuv444p10le pattern-yuv444p10le noise-yuv444p10le \
    photo-yuv422p12le pattern-yuv422p12le noise-yuv422p12le photo-yuv444p16le pattern-yuv444p16le noise-yuv444p16le \
    photo.yc pattern.yc noise.yc; do
    case $input in *.yc) args=(--raw-yc 1920x1080) file=$clips/$input ;; *) args=() file=$clips/$input.y4m ;; esac
    for threads in 1 4; do
      : >"$out/d"; : >"$out/m"; : >"$out/n"
      for _ in 1 2 3 4 5; do
        for tool in d m n; do
          case $tool in d) cmd=("$quenlor") ;; m) cmd=("$memo") ;; n) cmd=("$quenlor" --no-memo) ;; esac
          QUENLOR_CPU=$level seconds "${cmd[@]}" --quiet --threads $threads --angle 12.5 "${args[@]}" \
            "$file" "$out/o" >>"$out/$tool"
          rm -f "$out/o"
        done
      done
      d=$(median <"$out/d") m=$(median <"$out/m") n=$(median <"$out/n")
      printf '| %s | %s | %.3f | %.3f | %.3f | %.2f |\n' "$input" "$threads" "$d" "$m" "$n" \
        "$(echo "x = $m; if ($n < x) x = $n; $d / x" | bc -l)"
    done
  done
  echo
done
