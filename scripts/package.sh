#!/usr/bin/env bash
# Packs the built plug-in for users: Quenlor-X.Y.Z.zip with Quenlor.auf,
# readme.txt and LICENSE, and prints its path. The same DLL and commit give
# the same zip bytes: fixed order, modes and dates (the commit's time, in UTC).
#   package.sh [DLL [OUTPUT_FOLDER]]      (default build/win32/plugin/Quenlor.auf, dist)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dll=$(realpath "${1:-$root/build/win32/plugin/Quenlor.auf}")
dist=${2:-$root/dist}
mkdir -p "$dist"
dist=$(cd "$dist" && pwd)
cd "$root"
version=$(sed -n 's/^project(Quenlor VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -f "$dll" ] || { echo "package: $dll is not built" >&2; exit 1; }
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 1767225600)}
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
cp "$dll" plugin/readme.txt LICENSE "$staging/"
chmod 644 "$staging"/*
TZ=UTC touch -d "@$epoch" "$staging"/*
zip=$dist/Quenlor-$version.zip
rm -f "$zip.tmp"
# -X: no uid/gid or extra time fields; -D: no folder entries.
(cd "$staging" && TZ=UTC zip -q -X -D "$zip.tmp" Quenlor.auf readme.txt LICENSE)
mv "$zip.tmp" "$zip"
echo "$zip"
