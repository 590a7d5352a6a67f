#!/usr/bin/env bash
# Packing the same quenlor.exe twice gives the same Windows command zip,
# holding the built program stripped, which still runs (under Wine here), the
# readme and the licence as Windows text.
#   command_package_test.sh QUENLOR_EXE [EMULATOR...]
set -euo pipefail
exe=${1:?usage: command_package_test.sh QUENLOR_EXE [EMULATOR...]}
shift
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "command_package_test: $*" >&2; exit 1; }
first=$(bash "$root/scripts/package-command.sh" "$exe" "$work/a")
sleep 1  # a zip carrying the packing time would now differ
second=$(bash "$root/scripts/package-command.sh" "$exe" "$work/b")
cmp "$first" "$second" || fail "two packs of one program differ"
version=$(sed -n 's/^project(Quenlor VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ "$(basename "$first")" = "Quenlor-$version-windows-command.zip" ] || fail "named $(basename "$first")"
listing=$(unzip -Z1 "$first" | tr '\n' ' ')
[ "$listing" = "quenlor.exe readme.txt LICENSE " ] || fail "the zip holds '$listing'"
mkdir "$work/x" && (cd "$work/x" && unzip -q "$first")
SOURCE_DATE_EPOCH=0 x86_64-w64-mingw32-strip --strip-all -o "$work/stripped.exe" "$exe"
cmp -s "$work/x/quenlor.exe" "$work/stripped.exe" || fail "the packed program is not the built one stripped"
[ -z "$(x86_64-w64-mingw32-nm "$work/x/quenlor.exe" 2>/dev/null)" ] || fail "the packed program has symbols"
bash "$root/scripts/check-dll.sh" "$work/x/quenlor.exe" >/dev/null || fail "the packed program fails check-dll"
for text in readme.txt LICENSE; do
  [ "$(grep -c $'\r$' "$work/x/$text")" -eq "$(wc -l <"$work/x/$text")" ] || fail "$text has lines not ended by CRLF"
done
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
