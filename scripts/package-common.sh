# The part the packaging scripts share, sourced by them: the DLL and the
# output folder from the arguments (defaults: $default_dll, dist), the
# project's version, the commit's time for every date in the zip, and an empty
# staging folder that goes when the script ends.
root=$(cd "$(dirname "$0")/.." && pwd)
dll=$(realpath "${1:-$root/$default_dll}")
dist=${2:-$root/dist}
mkdir -p "$dist"
dist=$(cd "$dist" && pwd)
cd "$root"
version=$(sed -n 's/^project(Quenlor VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -f "$dll" ] || { echo "$(basename "$0" .sh): $dll is not built" >&2; exit 1; }
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 1767225600)}
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT

# What ships carries no debugging information or symbols (two thirds of the
# bytes); the tests run the build's own. strip would write the time of packing
# into the PE header: 0 instead, as the link leaves it.
strip_dll() {  # SOURCE DEST
  local strip=i686-w64-mingw32-strip
  [[ $1 == *.auf2 || $1 == *.exe ]] && strip=x86_64-w64-mingw32-strip
  SOURCE_DATE_EPOCH=0 "$strip" --strip-all -o "$2" "$1"
}
