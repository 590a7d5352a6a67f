#!/usr/bin/env bash
# Checks what the editor will see of the built DLL: a PE32 i386 image named
# Quenlor.auf with one export, GetFilterTable, importing only from what every
# Windows ships.
set -euo pipefail
dll=${1:?usage: check-dll.sh path/to/Quenlor.auf}
dump=$(i686-w64-mingw32-objdump -p "$dll")
fail() { echo "check-dll: $*" >&2; exit 1; }

grep -q 'file format pei-i386' <<<"$dump" || fail "$dll is not a PE32 i386 image"
name=$(sed -n 's/^Name[[:space:]]*[0-9a-f]* \(.*\)$/\1/p' <<<"$dump")
[ "$name" = "Quenlor.auf" ] || fail "export table module name is '$name', not Quenlor.auf"
exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p')
[ "$exports" = "GetFilterTable" ] || fail "exports are '$(echo $exports)', not just GetFilterTable"
imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump" | tr '[:upper:]' '[:lower:]' | sort -u)
for dll_name in $imports; do
  case $dll_name in
    kernel32.dll | user32.dll | gdi32.dll | msvcrt.dll) ;;
    *) fail "imports from $dll_name, which Windows does not ship with every system" ;;
  esac
done
# Two builds of one commit must be identical: no link time in the header.
stamp=$(grep -m1 "^Time/Date[[:space:]]" <<<"$dump" | sed "s/^Time\/Date[[:space:]]*//")
case $stamp in
  "Thu Jan  1 00:00:00 1970" | 00000000) ;;
  *) fail "the PE header carries a link time ($stamp)" ;;
esac
echo "check-dll: $(basename "$dll"): PE32 i386, exports GetFilterTable only, imports from $(echo $imports), no time stamp"
