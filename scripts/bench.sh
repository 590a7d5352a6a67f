#!/usr/bin/env bash
# Builds and runs the benchmarks natively (Google Benchmark) and as the 32-bit
# build under Wine, then prints the ratios against their targets and writes
# docs/performance-chart.png.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --with-bench
data=build/bench-data
out=build/bench-results
mkdir -p "$data" "$out"

# The photographs of Debian's lomiri-wallpapers-20.04 (CC-BY-SA-3.0), 1920x1080 rgb24.
photo=$(bash scripts/fetch-photo.sh)
for jpg in "$(dirname "$photo")"/*.jpg; do
  name=$(basename "$jpg" .jpg)
  name=${name%%_by_*}
  [ -f "$data/$name.rgb" ] || ffmpeg -v error -y -i "$jpg" \
    -vf "$(bash scripts/fetch-photo.sh --filter)" -frames:v 1 \
    -f rawvideo -pix_fmt rgb24 "$data/$name.rgb"
done
# Other benchmark scripts take the frames alone.
[ "${1:-}" = "--data-only" ] && exit 0

bash scripts/build.sh bench
bash scripts/build.sh bench-win32

echo "== native benchmarks"
# Each case runs ten repetitions and the fastest counts (bench/quenlor_bench.cpp);
# interleaved, so that a noisy spell of the machine does not spoil one case.
build/bench/bench/quenlor_bench "$data" --benchmark_enable_random_interleaving=true --benchmark_out="$out/native.json" --benchmark_out_format=json

echo "== 32-bit build under Wine"
source scripts/wine-prefix.sh
scripts/wine-run.sh build/bench-win32/bench/quenlor_bench.exe "$data" --benchmark_out="$out/win32.json"

machine="machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores, $(grep -o -w avx2 /proc/cpuinfo | head -1 || echo no-avx2)"
python3 bench/report.py "$out/native.json" "$out/win32.json" --chart docs/performance-chart.png \
  --machine "$machine"
bash scripts/bench-frei0r.sh
bash scripts/bench-gstreamer.sh  # the GStreamer element against videobalance, hueshift0r and identity
bash scripts/bench-command.sh  # the quenlor command against ffmpeg -vf hue and a plain copy, whole process
bash scripts/bench-aviutl2.sh  # Quenlor.auf2 in ExEdit2's test host under Wine, against the host's two copies
bash scripts/bench-memo.sh  # the memos against the direct step: Quenlor.auf's walk and the command's default
