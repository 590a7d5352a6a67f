#!/usr/bin/env bash
# Installs what building and testing Quenlor needs, from Debian's packages.
# As root it installs what is missing; otherwise it prints the apt-get line.
set -euo pipefail

packages=(
  cmake ninja-build g++ googletest libbenchmark-dev file zip unzip bc
  libmpfr-dev
  clang libclang-rt-14-dev
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686
  wine wine32:i386
  # ExEdit2's 64-bit plug-in and its test host.
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64
  # The command and the frei0r effect for ARM64 Linux, tested under qemu.
  g++-aarch64-linux-gnu qemu-user
  # The command's media files: FFmpeg's libraries, found by pkg-config.
  libavformat-dev libavcodec-dev libavutil-dev pkg-config
  # The frei0r effect: its header, the three hosts it is tested in, and
  # frei0r's own effects (hueshift0r is the yardstick of a test).
  frei0r-plugins-dev frei0r-plugins ffmpeg melt gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-bad
  # The GStreamer element: GStreamer's development files (the controller's
  # too, for the keyframes' test), found by pkg-config.
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev pkg-config
  # The editors' files for it: Shotcut under Xvfb adds our filter folder, and
  # Kdenlive's description is read with xmllint (Kdenlive itself is not run).
  shotcut xvfb xauth libxml2-utils
  # The command's pipeline tests: a pty (script), another user (setpriv), a
  # small full filesystem (mount).
  bsdutils util-linux mount
)
# The benchmarks also drive FFmpeg's hue filter and frei0r's hueshift0r, and draw a chart.
# The GStreamer bench's yardstick, videobalance, is in the good plug-ins.
[ "${1:-}" = "--with-bench" ] && packages+=(libavfilter-dev pkg-config gnuplot-nox python3 gstreamer1.0-plugins-good)
# The editors' screenshots (scripts/editor-screenshots.sh) run Kdenlive too, and click;
# scripts/pitivi-screenshot.sh installs Pitivi and GES's tools itself.
[ "${1:-}" = "--with-editors" ] && packages+=(kdenlive xdotool)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

needs_i386=0
for p in "${missing[@]}"; do [[ $p == *:i386 ]] && needs_i386=1; done

if [ "$(id -u)" -ne 0 ]; then
  echo "quenlor: missing packages; as root, run:" >&2
  [ $needs_i386 -eq 1 ] && echo "  dpkg --add-architecture i386 &&" >&2
  echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi

echo "quenlor: installing ${missing[*]}" >&2
if [ $needs_i386 -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
apt-get update -q >&2
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
