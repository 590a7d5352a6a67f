#!/usr/bin/env bash
# Checks what the editor will see of a built DLL, by its name:
#   Quenlor.auf   a PE32 i386 image with one export, GetFilterTable (AviUtl);
#   Quenlor.auf2  a PE32+ x86-64 image exporting GetFilterPluginTable,
#                 InitializePlugin, RequiredVersion and UninitializePlugin (ExEdit2);
#   quenlor.exe   a PE32+ x86-64 program (the Windows command zip's), no exports;
# each importing only from what every Windows ships, without a link time.
set -euo pipefail
dll=${1:?usage: check-dll.sh path/to/Quenlor.auf[2]}
fail() { echo "check-dll: $*" >&2; exit 1; }
case $(basename "$dll") in
  Quenlor.auf)
    objdump=i686-w64-mingw32-objdump format=pei-i386 kind="PE32 i386"
    want_exports="GetFilterTable" allowed="kernel32.dll user32.dll gdi32.dll msvcrt.dll" ;;
  Quenlor.auf2)
    objdump=x86_64-w64-mingw32-objdump format=pei-x86-64 kind="PE32+ x86-64"
    want_exports="GetFilterPluginTable InitializePlugin RequiredVersion UninitializePlugin"
    allowed="kernel32.dll msvcrt.dll" ;;
  quenlor.exe)
    objdump=x86_64-w64-mingw32-objdump format=pei-x86-64 kind="PE32+ x86-64"
    want_exports="" allowed="kernel32.dll msvcrt.dll" ;;
  *) fail "$dll is neither Quenlor.auf, Quenlor.auf2 nor quenlor.exe" ;;
esac
module=$(basename "$dll")
dump=$($objdump -p "$dll")

grep -q "file format $format" <<<"$dump" || fail "$dll is not a $kind image"
if [ -n "$want_exports" ]; then
  name=$(sed -n 's/^Name[[:space:]]*[0-9a-f]* \(.*\)$/\1/p' <<<"$dump")
  [ "$name" = "$module" ] || fail "export table module name is '$name', not $module"
fi
exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p')
[ "$(echo $exports)" = "$want_exports" ] || fail "exports are '$(echo $exports)', not just $want_exports"
imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump" | tr '[:upper:]' '[:lower:]' | sort -u)
for dll_name in $imports; do
  case " $allowed " in
    *" $dll_name "*) ;;
    *) fail "imports from $dll_name, which Windows does not ship with every system" ;;
  esac
done
# Two builds of one commit must be identical: no link time in the header.
stamp=$(grep -m1 "^Time/Date[[:space:]]" <<<"$dump" | sed "s/^Time\/Date[[:space:]]*//")
case $stamp in
  "Thu Jan  1 00:00:00 1970" | 00000000) ;;
  *) fail "the PE header carries a link time ($stamp)" ;;
esac
echo "check-dll: $module: $kind, exports ${exports:+$(echo $exports) only}${exports:-nothing}, imports from $(echo $imports), no time stamp"
