#!/usr/bin/env bash
# The main job: builds Quenlor natively and as the 32-bit DLL, packs the DLL
# for users, shows the real binary working in a test host under Wine, and
# corrects a real photograph with the quenlor command and, through ffmpeg,
# with the frei0r effect.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
for preset in native win32; do
  echo "== building ($preset)"
  bash scripts/build.sh "$preset"
done
bash scripts/check-dll.sh build/win32/plugin/Quenlor.auf
echo "== packed $(bash scripts/package.sh)"

echo "== Quenlor.auf in a host under Wine"
source scripts/wine-prefix.sh
scripts/wine-run.sh build/win32/tests/test_host.exe --show build/win32/plugin/Quenlor.auf

echo "== quenlor on a photograph"
bash scripts/demo.sh

echo "== the frei0r effect on the photograph, in ffmpeg"
bash scripts/demo-frei0r.sh
