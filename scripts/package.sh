#!/usr/bin/env bash
# Packs the built plug-in for users: dist/Quenlor-X.Y.Z.zip with Quenlor.auf and readme.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
dll=build/win32/plugin/Quenlor.auf
version=$(sed -n 's/^project(Quenlor VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -f "$dll" ] || { echo "package: $dll is not built" >&2; exit 1; }
mkdir -p dist
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
cp "$dll" plugin/readme.txt "$staging/"
rm -f "dist/Quenlor-$version.zip.tmp"
(cd "$staging" && zip -q -X "$OLDPWD/dist/Quenlor-$version.zip.tmp" Quenlor.auf readme.txt)
mv "dist/Quenlor-$version.zip.tmp" "dist/Quenlor-$version.zip"
echo "dist/Quenlor-$version.zip"
