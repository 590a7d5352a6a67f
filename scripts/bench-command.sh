#!/usr/bin/env bash
# Whole-process time of the quenlor command against ffmpeg's hue filter on one
# thread (what a user would otherwise pick) and a plain copy of the same file,
# on 1080p Y4M clips: a test pattern, noise and the sample photograph, each at
# 8-bit 4:2:0, 10-bit 4:4:4, 12-bit 4:2:2 and 16-bit 4:4:4. Runs are
# interleaved and the median of RUNS counts, so the ratios come from one spell
# of the machine. Every tool writes to a tmpfs folder (so quenlor's fsync
# before the rename costs what it costs there, not what a given disk charges);
# inputs come from the page cache. Peak memory (resident) is taken from one
# more run of each. With BEFORE=path/to/quenlor, an earlier build runs
# interleaved with the others, for a before/after column.
# Usage: [BEFORE=...] bench-command.sh [FRAMES] [RUNS]     (called by scripts/bench.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
frames=${1:-100}
runs=${2:-5}
bash scripts/build.sh native
quenlor=build/native/cli/quenlor
data=build/bench-data/command-$frames
mkdir -p "$data"

# Noise of every sample value: bytes from /dev/urandom, the high byte of each
# sample above 8 bits cut to the depth.
noise() {  # PIX_FMT > file
  python3 - "$1" "$frames" <<'PY'
import os, sys
pix_fmt, frames = sys.argv[1], int(sys.argv[2])
bits, chroma_divisor, space = {"yuv420p": (8, 4, "C420jpeg"), "yuv444p10le": (10, 1, "C444p10"),
                               "yuv422p12le": (12, 2, "C422p12"), "yuv444p16le": (16, 1, "C444p16")}[pix_fmt]
w, h = 1920, 1080
samples = w * h + 2 * (w * h // chroma_divisor)
out = sys.stdout.buffer
out.write(f"YUV4MPEG2 W{w} H{h} F25:1 Ip A1:1 {space}\n".encode())
keep_high_bits = bytes(b & ((1 << (bits - 8)) - 1) for b in range(256))
for _ in range(frames):
    frame = bytearray(os.urandom(samples * (2 if bits > 8 else 1)))
    if 8 < bits < 16:
        frame[1::2] = frame[1::2].translate(keep_high_bits)
    out.write(b"FRAME\n")
    out.write(frame)
PY
}

depth_label() {  # PIX_FMT
  case $1 in
    yuv420p) echo '8-bit 4:2:0' ;; yuv444p10le) echo '10-bit 4:4:4' ;;
    yuv422p12le) echo '12-bit 4:2:2' ;; yuv444p16le) echo '16-bit 4:4:4' ;;
  esac
}

make_clip() {  # NAME PIX_FMT
  local clip="$data/$1-$2.y4m"
  [ -f "$clip" ] && return
  case $1 in
    pattern) ffmpeg -v error -y -f lavfi -i "testsrc2=size=1920x1080:rate=25" -frames:v "$frames" \
               -pix_fmt "$2" -strict -1 -f yuv4mpegpipe "$clip" ;;
    photo) ffmpeg -v error -y -loop 1 -i "$(bash scripts/fetch-photo.sh)" -frames:v "$frames" \
               -vf "$(bash scripts/fetch-photo.sh --filter)" \
               -pix_fmt "$2" -strict -1 -f yuv4mpegpipe "$clip" ;;
    noise) noise "$2" >"$clip" ;;
  esac
}

out=$(mktemp -d /dev/shm/quenlor-bench.XXXXXX)
trap 'rm -rf "$out"' EXIT
seconds() { local s; s=$(date +%s.%N); "$@" >/dev/null 2>&1; echo "$(date +%s.%N) - $s" | bc -l; }
peak_mib() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1 | awk '{ printf "%.0f", $1 / 1024 }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

mkdir -p build/bench-results
chart_data=build/bench-results/command.dat
: >"$chart_data"
echo "== the quenlor command, whole process (scripts/bench-command.sh)"
before=${BEFORE:-}
if [ -n "$before" ]; then
  echo "| input | quenlor | before | --threads 1 | --no-cache | ffmpeg hue | copy | ffmpeg / quenlor | quenlor / copy | peak: quenlor / before / ffmpeg |"
  echo "|---|---|---|---|---|---|---|---|---|---|"
else
  echo "| input | quenlor | --threads 1 | --no-cache | ffmpeg hue | copy | ffmpeg / quenlor | quenlor / copy | peak: quenlor / ffmpeg |"
  echo "|---|---|---|---|---|---|---|---|---|"
fi
for fmt in ${FORMATS:-yuv420p yuv444p10le yuv422p12le yuv444p16le}; do
  for name in ${CLIPS:-pattern noise photo}; do
    make_clip "$name" "$fmt"
    clip="$data/$name-$fmt.y4m"
    # Same bytes whatever the number of threads.
    "$quenlor" --quiet --angle 12.5 --threads 1 "$clip" "$out/one.y4m"
    "$quenlor" --quiet --angle 12.5 "$clip" "$out/all.y4m"
    cmp -s "$out/one.y4m" "$out/all.y4m" || { echo "bench-command: output depends on --threads ($clip)" >&2; exit 1; }
    rm -f "$out"/*.y4m
    : >"$out/q"; : >"$out/b"; : >"$out/t"; : >"$out/n"; : >"$out/f"; : >"$out/c"
    # Each output is removed at once: a few of them on tmpfs would crowd the
    # inputs out of the page cache.
    for _ in $(seq "$runs"); do
      seconds "$quenlor" --quiet --angle 12.5 "$clip" "$out/o.y4m" >>"$out/q"; rm -f "$out/o.y4m"
      if [ -n "$before" ]; then
        seconds "$before" --quiet --angle 12.5 "$clip" "$out/o.y4m" >>"$out/b"; rm -f "$out/o.y4m"
      fi
      seconds "$quenlor" --quiet --threads 1 --angle 12.5 "$clip" "$out/o.y4m" >>"$out/t"; rm -f "$out/o.y4m"
      seconds "$quenlor" --quiet --no-cache --angle 12.5 "$clip" "$out/o.y4m" >>"$out/n"; rm -f "$out/o.y4m"
      seconds ffmpeg -v error -y -threads 1 -filter_threads 1 -i "$clip" -vf hue=h=12.5 -strict -1 \
        -f yuv4mpegpipe "$out/o.y4m" >>"$out/f"; rm -f "$out/o.y4m"
      seconds dd if="$clip" of="$out/o.y4m" bs=1M >>"$out/c"; rm -f "$out/o.y4m"
    done
    q=$(median <"$out/q"); t=$(median <"$out/t"); n=$(median <"$out/n"); f=$(median <"$out/f"); c=$(median <"$out/c")
    peak_q=$(peak_mib "$quenlor" --quiet --angle 12.5 "$clip" "$out/o.y4m"); rm -f "$out/o.y4m"
    peak_f=$(peak_mib ffmpeg -v error -y -threads 1 -filter_threads 1 -i "$clip" -vf hue=h=12.5 -strict -1 \
      -f yuv4mpegpipe "$out/o.y4m"); rm -f "$out/o.y4m"
    label="$name, $(depth_label "$fmt")"
    if [ -n "$before" ]; then
      b=$(median <"$out/b")
      peak_b=$(peak_mib "$before" --quiet --angle 12.5 "$clip" "$out/o.y4m"); rm -f "$out/o.y4m"
      printf '| %s | %.3f s | %.3f s | %.3f s | %.3f s | %.3f s | %.3f s | %.2fx | %.2fx | %s / %s / %s MiB |\n' \
        "$label" "$q" "$b" "$t" "$n" "$f" "$c" "$(echo "$f / $q" | bc -l)" "$(echo "$q / $c" | bc -l)" \
        "$peak_q" "$peak_b" "$peak_f"
    else
      printf '| %s | %.3f s | %.3f s | %.3f s | %.3f s | %.3f s | %.2fx | %.2fx | %s / %s MiB |\n' "$label" "$q" "$t" "$n" \
        "$f" "$c" "$(echo "$f / $q" | bc -l)" "$(echo "$q / $c" | bc -l)" "$peak_q" "$peak_f"
    fi
    printf '"%s" %s %s %s %s %s\n' "$label" "$q" "$t" "$n" "$f" "$c" >>"$chart_data"
  done
done
echo
echo "$frames frames of 1920x1080, median of $runs interleaved runs; $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores"

gnuplot <<PLOT
set terminal pngcairo size 1400,480 font 'sans,10'
set output 'docs/command-chart.png'
set title 'quenlor --angle 12.5 against ffmpeg -vf hue=h=12.5 and a plain copy: seconds for $frames frames of 1080p, whole process'
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.8 border -1
set ylabel 'seconds'
set yrange [0:*]
set xtics rotate by -15
set grid ytics
plot '$chart_data' using 2:xtic(1) title 'quenlor', '' using 3 title 'quenlor --threads 1', \
     '' using 4 title 'quenlor --no-cache', '' using 5 title 'ffmpeg hue (one thread)', '' using 6 title 'copy (dd)'
PLOT
echo "chart: docs/command-chart.png"
