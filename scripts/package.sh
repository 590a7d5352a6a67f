#!/usr/bin/env bash
# Packs the built plug-in for users: Quenlor-X.Y.Z.zip with Quenlor.auf (stripped),
# readme.txt and LICENSE, and prints its path. The same DLL and commit give
# the same zip bytes: fixed order, modes and dates (the commit's time, in UTC).
#   package.sh [DLL [OUTPUT_FOLDER]]      (default build/win32/plugin/Quenlor.auf, dist)
set -euo pipefail
default_dll=build/win32/plugin/Quenlor.auf
source "$(dirname "$0")/package-common.sh"
strip_dll "$dll" "$staging/Quenlor.auf"
cp plugin/readme.txt LICENSE "$staging/"
chmod 644 "$staging"/*
TZ=UTC touch -d "@$epoch" "$staging"/*
zip=$dist/Quenlor-$version.zip
rm -f "$zip.tmp"
# -X: no uid/gid or extra time fields; -D: no folder entries.
(cd "$staging" && TZ=UTC zip -q -X -D "$zip.tmp" Quenlor.auf readme.txt LICENSE)
mv "$zip.tmp" "$zip"
echo "$zip"
