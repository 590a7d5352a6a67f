#!/usr/bin/env bash
# Packing the same DLL twice gives the same zip, and the zip holds what users
# get: the DLL (stripped, still what the editor looks for), readme.txt and
# LICENSE, in that order.
#   package_test.sh DLL
set -euo pipefail
dll=${1:?usage: package_test.sh DLL}
test_name=package_test
source "$(dirname "$0")/../common/package_checks.sh"
pack_twice package.sh "$dll" DLL
[ "$listing" = "Quenlor.auf readme.txt LICENSE " ] || fail "the zip holds '$listing'"
mkdir "$work/packed" && unzip -p "$first" Quenlor.auf >"$work/packed/Quenlor.auf"
expect_stripped i686 "$work/packed/Quenlor.auf" "$dll" DLL
echo "package_test: 2 packs identical, holding $listing"
