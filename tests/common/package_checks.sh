# What every package test holds a zip to, sourced by each: two packs of one
# build are the same bytes, and the packed binary is the built one stripped.
# The test sets `test_name` first; this sets `root` (the source tree) and
# `work` (a folder that goes when the test ends).

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "$test_name: $*" >&2
  exit 1
}

# pack_twice PACKER BINARY WHAT: packs BINARY twice with scripts/PACKER and
# sets `first` (the zip), `listing` (its names, in order) and `version`.
pack_twice() {
  first=$(bash "$root/scripts/$1" "$2" "$work/a")
  sleep 1 # a zip carrying the packing time would now differ
  local second
  second=$(bash "$root/scripts/$1" "$2" "$work/b")
  cmp "$first" "$second" || fail "two packs of one $3 differ"
  listing=$(unzip -Z1 "$first" | tr '\n' ' ')
  version=$(sed -n 's/^project(Quenlor VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
}

# expect_stripped PROCESSOR PACKED BUILT WHAT: PACKED (taken out of the zip)
# is BUILT without its debugging information and symbols, and imports only
# what Windows ships.
expect_stripped() {
  SOURCE_DATE_EPOCH=0 "$1-w64-mingw32-strip" --strip-all -o "$work/stripped" "$3"
  cmp -s "$2" "$work/stripped" || fail "the packed $4 is not the built one stripped"
  ! "$1-w64-mingw32-objdump" -h "$2" | grep -q '\.debug' || fail "the packed $4 has debugging information"
  [ -z "$("$1-w64-mingw32-nm" "$2" 2>/dev/null)" ] || fail "the packed $4 has symbols"
  bash "$root/scripts/check-dll.sh" "$2" >/dev/null || fail "the packed $4 fails check-dll"
}

# expect_crlf FILE...: every line ends in CR LF, as Windows' editors want.
expect_crlf() {
  local f
  for f in "$@"; do
    [ "$(grep -c $'\r$' "$f")" -eq "$(wc -l <"$f")" ] || fail "$(basename "$f") has lines not ended by CRLF"
  done
}
