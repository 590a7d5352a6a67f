#!/usr/bin/env bash
# Packs the 64-bit Windows command for users: Quenlor-X.Y.Z-windows-command.zip
# with quenlor.exe (stripped), readme.txt and LICENSE (Windows text: CRLF
# lines), and prints its path. The same program and commit give the same zip
# bytes: fixed order, modes and dates (the commit's time, in UTC).
#   package-command.sh [EXE [OUTPUT_FOLDER]]   (default build/win64/cli/quenlor.exe, dist)
set -euo pipefail
default_dll=build/win64/cli/quenlor.exe
source "$(dirname "$0")/package-common.sh"
strip_dll "$dll" "$staging/quenlor.exe"
crlf() { sed -e 's/\r$//' -e 's/$/\r/' "$1"; }
sed "s/@VERSION@/$version/g" cli/readme.txt | crlf /dev/stdin >"$staging/readme.txt"
crlf LICENSE >"$staging/LICENSE"
chmod 644 "$staging"/*
TZ=UTC touch -d "@$epoch" "$staging"/*
zip=$dist/Quenlor-$version-windows-command.zip
rm -f "$zip.tmp"
# -X: no uid/gid or extra time fields; -D: no folder entries.
(cd "$staging" && TZ=UTC zip -q -X -D "$zip.tmp" quenlor.exe readme.txt LICENSE)
mv "$zip.tmp" "$zip"
echo "$zip"
