#!/usr/bin/env bash
# The main job: builds Quenlor natively, as the 32-bit DLL and as ExEdit2's
# 64-bit plug-in with the 64-bit Windows command, packs the three for users, shows the real binaries working in
# their test hosts under Wine, and corrects a real photograph with the quenlor
# command, with the frei0r effect through ffmpeg, with the GStreamer element at
# 10 bits and with Quenlor.auf2 in its test host.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
for preset in native win32 win64; do
  echo "== building ($preset)"
  bash scripts/build.sh "$preset"
done
bash scripts/check-dll.sh build/win32/plugin/Quenlor.auf
echo "== packed $(bash scripts/package.sh)"
bash scripts/check-dll.sh build/win64/aviutl2/Quenlor.auf2
echo "== packed $(bash scripts/package-aviutl2.sh)"
bash scripts/check-dll.sh build/win64/cli/quenlor.exe
echo "== packed $(bash scripts/package-command.sh)"

echo "== Quenlor.auf in a host under Wine"
source scripts/wine-prefix.sh
scripts/wine-run.sh build/win32/tests/test_host.exe --show build/win32/plugin/Quenlor.auf

echo "== quenlor on a photograph"
bash scripts/demo.sh

echo "== the frei0r effect on the photograph, in ffmpeg"
bash scripts/demo-frei0r.sh

echo "== the GStreamer element on the photograph at 10 bits, in gst-launch-1.0"
bash scripts/demo-gstreamer.sh

echo "== Quenlor.auf2 on the photograph, in ExEdit2's test host under Wine"
source scripts/wine-prefix.sh win64
bash scripts/demo-aviutl2.sh
