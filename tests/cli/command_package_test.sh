#!/usr/bin/env bash
# Packing the same quenlor.exe twice gives the same Windows command zip,
# holding the built program stripped, which still runs (under Wine here), the
# readme and the licence as Windows text.
#   command_package_test.sh QUENLOR_EXE [EMULATOR...]
set -euo pipefail
exe=${1:?usage: command_package_test.sh QUENLOR_EXE [EMULATOR...]}
shift
test_name=command_package_test
source "$(dirname "$0")/../common/package_checks.sh"
pack_twice package-command.sh "$exe" program
[ "$(basename "$first")" = "Quenlor-$version-windows-command.zip" ] || fail "named $(basename "$first")"
[ "$listing" = "quenlor.exe readme.txt LICENSE " ] || fail "the zip holds '$listing'"
mkdir "$work/x" && (cd "$work/x" && unzip -q "$first")
expect_stripped x86_64 "$work/x/quenlor.exe" "$exe" program
expect_crlf "$work/x/readme.txt" "$work/x/LICENSE"
tr -d '\r' <"$work/x/LICENSE" | cmp -s - "$root/LICENSE" || fail "LICENSE is not the project's licence"
grep -q "quenlor $version for Windows" "$work/x/readme.txt" || fail "readme.txt does not name version $version"
# The packed program itself, as a user runs it.
if [ $# -gt 0 ]; then
  ran=$("$@" "$work/x/quenlor.exe" --version | tr -d '\r')
  [ "$ran" = "quenlor $version" ] || fail "the packed quenlor.exe --version says '$ran'"
  printf 'YUV4MPEG2 W2 H2 C444\nFRAME\n\x10\x20\x30\x40\x80\x80\x80\x80\xf0\xf0\xf0\xf0' >"$work/in.y4m"
  "$@" "$work/x/quenlor.exe" --quiet --angle 90 "$work/in.y4m" "$work/out.y4m" || fail "the packed program failed a run"
  cmp -s "$work/in.y4m" "$work/out.y4m" && fail "the packed program left the chroma as it was"
fi
echo "command_package_test: 2 packs identical, holding $listing"
