#!/usr/bin/env bash
# Packs the ExEdit2 plug-in in the host's own package form and prints its
# path: Quenlor-X.Y.Z-aviutl2.au2pkg.zip with package.ini, package.txt and
# LICENSE at the root (the installer extracts only the folders; the licence
# goes with every copy of the archive), Plugin/Quenlor.auf2 (stripped) and Language/English.Quenlor.aul2. The texts
# go out as Windows text (CRLF lines; UTF-8 without BOM). The same DLL and
# commit give the same zip bytes: fixed order, modes and dates (the commit's
# time, in UTC).
#   package-aviutl2.sh [DLL [OUTPUT_FOLDER]]   (default build/win64/aviutl2/Quenlor.auf2, dist)
set -euo pipefail
default_dll=build/win64/aviutl2/Quenlor.auf2
source "$(dirname "$0")/package-common.sh"
mkdir "$staging/Plugin" "$staging/Language"
strip_dll "$dll" "$staging/Plugin/Quenlor.auf2"
crlf() { sed -e 's/\r$//' -e 's/$/\r/' "$1"; }
crlf aviutl2/English.Quenlor.aul2 >"$staging/Language/English.Quenlor.aul2"
crlf aviutl2/package.ini >"$staging/package.ini"
sed "s/@VERSION@/$version/g" aviutl2/package.txt | crlf /dev/stdin >"$staging/package.txt"
crlf LICENSE >"$staging/LICENSE"
chmod 755 "$staging/Plugin" "$staging/Language"
chmod 644 "$staging"/package.* "$staging"/LICENSE "$staging"/*/*
TZ=UTC touch -d "@$epoch" "$staging"/* "$staging"/*/*
zip=$dist/Quenlor-$version-aviutl2.au2pkg.zip
rm -f "$zip.tmp"
# -X: no uid/gid or extra time fields; the folders as entries of their own, in a fixed order.
(cd "$staging" && TZ=UTC zip -q -X "$zip.tmp" package.ini package.txt LICENSE Plugin/ Plugin/Quenlor.auf2 \
  Language/ Language/English.Quenlor.aul2)
mv "$zip.tmp" "$zip"
echo "$zip"
