#!/usr/bin/env bash
# Fetches the sample photograph (not committed) from Debian's
# lomiri-wallpapers-20.04 package into $QUENLOR_SAMPLE_DIR (build/sample when
# unset) and prints its path; with --filter, prints
# the ffmpeg filter that brings it (and its siblings) to 1920x1080.
#   "Kleiber" by Lukas Baubkus, 2021, CC-BY-SA-3.0.
set -euo pipefail
if [ "${1:-}" = "--filter" ]; then
  echo "scale=1920:1080:force_original_aspect_ratio=increase,crop=1920:1080"
  exit 0
fi
cd "$(dirname "$0")/.."
dir=${QUENLOR_SAMPLE_DIR:-build/sample}
photo=$dir/usr/share/backgrounds/Kleiber_by_Lukas_Baubkus.jpg
if [ ! -f "$photo" ]; then
  mkdir -p "$dir"
  (cd "$dir" && apt-get download -q lomiri-wallpapers-20.04 >/dev/null 2>&1) || {
    [ "$(id -u)" -eq 0 ] && apt-get update -q >/dev/null && (cd "$dir" && apt-get download -q lomiri-wallpapers-20.04 >/dev/null)
  } || { echo "fetch-photo: cannot download lomiri-wallpapers-20.04 (run apt-get update as root)" >&2; exit 1; }
  dpkg-deb -x "$dir"/lomiri-wallpapers-20.04_*.deb "$dir"
fi
echo "$photo"
