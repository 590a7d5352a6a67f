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
unzip -p "$first" Quenlor.auf | cmp - "$dll" || { echo "package_test: the packed DLL is not the built one" >&2; exit 1; }
echo "package_test: 2 packs identical, holding $listing"
