#!/usr/bin/env bash
# Packing the same DLL twice gives the same .au2pkg.zip, holding what the
# host's installer extracts: Plugin/Quenlor.auf2 (the built DLL), the English
# language file (UTF-8 without BOM, CRLF lines), package.txt and package.ini.
#   package_test.sh QUENLOR_AUF2
set -euo pipefail
dll=${1:?usage: package_test.sh QUENLOR_AUF2}
test_name=package_test
source "$(dirname "$0")/../common/package_checks.sh"
pack_twice package-aviutl2.sh "$dll" DLL
[ "$(basename "$first")" = "Quenlor-$version-aviutl2.au2pkg.zip" ] || fail "named $(basename "$first")"
[ "$listing" = "package.ini package.txt LICENSE Plugin/ Plugin/Quenlor.auf2 Language/ Language/English.Quenlor.aul2 " ] ||
  fail "the zip holds '$listing'"
# The built DLL without its debugging information and symbols, still what
# the host looks for.
mkdir "$work/packed" && unzip -p "$first" Plugin/Quenlor.auf2 >"$work/packed/Quenlor.auf2"
expect_stripped x86_64 "$work/packed/Quenlor.auf2" "$dll" DLL
mkdir "$work/x" && (cd "$work/x" && unzip -q "$first")
for text in package.ini package.txt LICENSE Language/English.Quenlor.aul2; do
  f=$work/x/$text
  iconv -f UTF-8 -t UTF-8 "$f" >/dev/null || fail "$text is not UTF-8"
  [ "$(head -c 3 "$f" | od -An -tx1 | tr -d ' ')" != efbbbf ] || fail "$text starts with a BOM"
  expect_crlf "$f"
done
tr -d '\r' <"$work/x/Language/English.Quenlor.aul2" >"$work/aul2"
grep -qx '\[Quenlor\]' "$work/aul2" || fail "no [Quenlor] section in the language file"
grep -qx 'Quenlor=Quenlor' "$work/aul2" || fail "no line for the effect's name"
grep -qx '補正角=Correction angle' "$work/aul2" || fail "no line for the item 補正角"
tr -d '\r' <"$work/x/package.ini" >"$work/ini"
[ "$(head -n 1 "$work/ini")" = "[package]" ] && grep -qx 'id=Quenlor' "$work/ini" && grep -qx 'name=Quenlor' "$work/ini" ||
  fail "package.ini lacks [package], id=Quenlor or name=Quenlor"
grep -q "Quenlor $version" "$work/x/package.txt" || fail "package.txt does not name version $version"
tr -d '\r' <"$work/x/LICENSE" | cmp -s - "$root/LICENSE" || fail "LICENSE is not the project's licence"
echo "package_test: 2 packs identical, holding $listing"
