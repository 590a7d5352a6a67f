#!/usr/bin/env bash
# The editors' plug-ins on several threads against one, under Wine, in one run
# each: Quenlor.auf in its test host with the host's thread service null and
# at 1 and 8 threads, and the build of BEFORE (default main) beside it;
# Quenlor.auf2 in ExEdit2's test host on 8 processors against BEFORE's on one.
# Frames: the photograph at 1080p and 2160p, and 2M distinct pairs. With
# --sweep, also builds both modules to split every frame and times crops of
# the photograph, to show from which size splitting pays.
#   bash scripts/bench-threads.sh [--sweep] [BEFORE] [REPS]
set -euo pipefail
cd "$(dirname "$0")/.."
sweep=0
if [ "${1:-}" = "--sweep" ]; then sweep=1; shift; fi
before=${1:-main}
reps=${2:-10}
jobs=${QUENLOR_JOBS:-$(nproc)}  # build jobs; a shared machine sets fewer
work=build/threads-bench
data=build/bench-data
mkdir -p "$work" "$data"

# Builds the two modules of a source tree into $work/NAME.auf and NAME.auf2.
build_modules() {
  local src=$1 name=$2
  for preset in win32 win64; do
    (cd "$src" && cmake --preset $preset >/dev/null && cmake --build --preset $preset -j "$jobs" \
      --target "$([ $preset = win32 ] && echo quenlor_plugin || echo quenlor_aviutl2)" >/dev/null)
  done
  cp "$src/build/win32/plugin/Quenlor.auf" "$work/$name.auf"
  cp "$src/build/win64/aviutl2/Quenlor.auf2" "$work/$name.auf2"
}
tree_of() {  # a clean copy of a revision's tree
  rm -rf "$work/$2" && mkdir -p "$work/$2" && git archive "$1" | tar -x -C "$work/$2"
}

for preset in win32 win64; do
  cmake --preset $preset >/dev/null && cmake --build --preset $preset -j "$jobs" >/dev/null
done
cp build/win32/plugin/Quenlor.auf "$work/After.auf"
for n in 1 8; do cp build/win64/aviutl2/Quenlor.auf2 "$work/After$n.auf2"; done
tree_of "$before" before-src
build_modules "$work/before-src" Before
if [ $sweep = 1 ]; then
  # The working tree's modules with the sizes from which they split set to 2 pixels.
  rm -rf "$work/split-src" && mkdir -p "$work/split-src"
  git ls-files -z | xargs -0 -I{} cp --parents {} "$work/split-src"
  sed -i 's/^constexpr int64_t kThreadsFromPixels = .*/constexpr int64_t kThreadsFromPixels = 2;/' \
    "$work/split-src/plugin/filter_callbacks.cpp"
  sed -i 's/^constexpr int64_t kBandsFromPixels = .*/constexpr int64_t kBandsFromPixels = 2;/' \
    "$work/split-src/aviutl2/frame_bands.cpp"
  build_modules "$work/split-src" SplitAll
  for n in 1 8; do cp "$work/SplitAll.auf2" "$work/SplitAll$n.auf2"; done
fi

photo=$(bash scripts/fetch-photo.sh)
frame() {  # the photograph cropped to W x H as FORMAT
  local w=$1 h=$2 format=$3 out=$4
  [ -f "$out" ] || ffmpeg -v error -y -i "$photo" -vf "scale=$w:$h:force_original_aspect_ratio=increase,crop=$w:$h" \
    -frames:v 1 -f rawvideo -pix_fmt "$format" "$out"
}
frame 1920 1080 rgb24 "$data/threads-photo-1080p.rgb"
frame 3840 2160 rgb24 "$data/threads-photo-2160p.rgb"

machine="$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), $(wine --version)"
echo "== Quenlor.auf in its test host under Wine: before ($before) and after, fastest of $reps"
source scripts/wine-prefix.sh
scripts/wine-run.sh build/win32/tests/test_host.exe --bench "$data" "$reps" "$work/After.auf" "$work/Before.auf" | tr -d '\r'
if [ $sweep = 1 ]; then
  echo
  echo "== Quenlor.auf splitting every frame: crops of the photograph, 8 host threads against none"
  scripts/wine-run.sh build/win32/tests/test_host.exe --sweep "$data" $((reps * 2)) "$work/SplitAll.auf" | tr -d '\r'
fi

echo
echo "== Quenlor.auf2 in its test host under Wine: before ($before) on 1 processor, after on 1 and on 8, fastest of $reps"
source scripts/wine-prefix.sh win64
echo "| frame | before, 1 processor | after, 1 processor | after, 8 processors | 8 / before |"
echo "|---|---|---|---|---|"
compare() {  # W H FRAME MODULE:PROCESSORS...
  scripts/wine-run.sh build/win64/tests/aviutl2/aviutl2_test_host.exe --compare "$1" "$2" "$3" "$reps" "${@:4}" | tr -d '\r'
}
for size in 1920x1080 3840x2160; do
  w=${size%x*} h=${size#*x}
  frame "$w" "$h" rgba "$data/threads-photo-$size.rgba"
  out=$(compare "$w" "$h" "$data/threads-photo-$size.rgba" "$work/Before.auf2:1" "$work/After1.auf2:1" "$work/After8.auf2:8")
  for kind in warm new_setting rested; do
    get() { sed -n "s|^.*$1.auf2:[0-9]* .*$kind""_ms \([0-9.]*\).*|\1|p" <<<"$out"; }
    b=$(get Before) a1=$(get After1) a8=$(get After8)
    printf '| photograph %s, %s | %.2f ms | %.2f ms | %.2f ms | %.2f |\n' "$size" "${kind/_/ }" "$b" "$a1" "$a8" \
      "$(awk "BEGIN { print $a8 / $b }")"
  done
done
if [ $sweep = 1 ]; then
  echo
  echo "== Quenlor.auf2 splitting every frame: crops of the photograph, 8 processors against 1"
  echo "| crop | warm, 1 | warm, 8 | new setting, 1 | new setting, 8 |"
  echo "|---|---|---|---|---|"
  for size in 256x256 512x512 1024x1024 1920x1080; do
    w=${size%x*} h=${size#*x}
    frame "$w" "$h" rgba "$data/threads-photo-$size.rgba"
    out=$(compare "$w" "$h" "$data/threads-photo-$size.rgba" "$work/SplitAll1.auf2:1" "$work/SplitAll8.auf2:8")
    get() { sed -n "s|^.*$1.auf2:[0-9]* warm_ms \([0-9.]*\) new_setting_ms \([0-9.]*\).*|\\$2|p" <<<"$out"; }
    printf '| %s | %.2f ms | %.2f ms | %.2f ms | %.2f ms |\n' "$size" "$(get SplitAll1 1)" "$(get SplitAll8 1)" \
      "$(get SplitAll1 2)" "$(get SplitAll8 2)"
  done
fi
echo
echo "$machine"
