#!/usr/bin/env bash
# Packing the same DLL twice gives the same zip, and the zip holds what users
# get: the DLL, readme.txt and LICENSE, in that order.
#   package_test.sh DLL
set -euo pipefail
dll=${1:?usage: package_test.sh DLL}
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
first=$(bash "$root/scripts/package.sh" "$dll" "$work/a")
sleep 1  # a zip carrying the packing time would now differ
second=$(bash "$root/scripts/package.sh" "$dll" "$work/b")
cmp "$first" "$second" || { echo "package_test: two packs of one DLL differ" >&2; exit 1; }
listing=$(unzip -Z1 "$first" | tr '\n' ' ')
[ "$listing" = "Quenlor.auf readme.txt LICENSE " ] || { echo "package_test: the zip holds '$listing'" >&2; exit 1; }
fail() { echo "package_test: $*" >&2; exit 1; }
# The built DLL without its debugging information and symbols, still what
# the editor looks for.
mkdir "$work/packed" && unzip -p "$first" Quenlor.auf >"$work/packed/Quenlor.auf"
SOURCE_DATE_EPOCH=0 i686-w64-mingw32-strip --strip-all -o "$work/stripped" "$dll"
cmp -s "$work/packed/Quenlor.auf" "$work/stripped" || fail "the packed DLL is not the built one stripped"
! i686-w64-mingw32-objdump -h "$work/packed/Quenlor.auf" | grep -q '\.debug' || fail "the packed DLL has debugging information"
[ -z "$(i686-w64-mingw32-nm "$work/packed/Quenlor.auf" 2>/dev/null)" ] || fail "the packed DLL has symbols"
bash "$root/scripts/check-dll.sh" "$work/packed/Quenlor.auf" >/dev/null || fail "the packed DLL fails check-dll"
echo "package_test: 2 packs identical, holding $listing"
