#!/usr/bin/env bash
# The editors' files for the installed effect, each checked against the host
# that reads it.
#   kdenlive: the effect description is well formed, names a filter and
#     parameters that MLT knows, and shows each parameter's whole range where
#     MLT has it, with MLT's default. Kdenlive 22.12 shows value × factor; its
#     min and max are shown values, its default a stored one.
#   shotcut: Shotcut, started under Xvfb from an installed tree, adds the filter.
# Usage: editors_test.sh kdenlive|shotcut BUILD_DIR
# Exits 77 (skipped) only when what the check runs is not installed, or
# Shotcut cannot start here.
set -uo pipefail
editor=$1 build=$2

skip() { echo "SKIP: $1 is not installed (bash scripts/setup.sh installs it)"; exit 77; }
command -v melt >/dev/null || skip "melt"
case $editor in
  kdenlive) command -v xmllint >/dev/null || skip "xmllint (libxml2-utils)" ;;
  shotcut)
    command -v shotcut >/dev/null || skip "shotcut"
    command -v xvfb-run >/dev/null || skip "xvfb-run (xvfb)"
    ;;
  *) echo "unknown editor $editor" >&2; exit 2 ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $1"; failed=$((failed + 1)); }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAILED: cmake --install"; exit 1; }
export FREI0R_PATH=$prefix/lib/frei0r-1

case $editor in
  kdenlive)
    xml=$prefix/share/kdenlive/effects/frei0r_quenlor.xml
    [ -f "$xml" ] || { echo "FAILED: no share/kdenlive/effects/frei0r_quenlor.xml after cmake --install"; exit 1; }
    xmllint --noout "$xml" || { echo "FAILED: $xml is not well-formed XML"; exit 1; }
    echo "ok: the description is well-formed XML"
    attribute() { xmllint --xpath "string($1)" "$xml"; }
    tag=$(attribute /effect/@tag)
    if grep -qx "  - $tag" <(melt -query filters 2>/dev/null); then
      echo "ok: MLT has the filter $tag"
    else
      fail "MLT has no filter \"$tag\", the description's tag"
    fi
    melt -query "filter=$tag" >"$work/metadata.yml" 2>/dev/null
    # field INDEX NAME: the MLT metadata's NAME of the parameter whose identifier is INDEX.
    field() {
      awk -v id="$1" -v key="$2" '
        $1 == "-" && $2 == "identifier:" { here = ($3 == id || $3 == "\"" id "\"") ; next }
        here && $1 == key ":" { print $2; exit }' "$work/metadata.yml"
    }
    count=$(xmllint --xpath 'count(/effect/parameter)' "$xml")
    [ "$count" -ge 1 ] || fail "the description has no parameter"
    for ((k = 1; k <= count; k++)); do
      p="/effect/parameter[$k]"
      name=$(attribute "$p/@name")
      if [ -z "$(field "$name" type)" ]; then
        fail "parameter \"$name\" is not among $tag's parameters in MLT"
        continue
      fi
      echo "ok: parameter \"$name\" is $tag's parameter \"$(field "$name" title)\" in MLT"
      [ "$(attribute "$p/@type")" = animated ] || fail "parameter \"$name\" is not animated (no keyframes)"
      # Kdenlive 22.12 ignores an offset: a description with one shows wrong numbers there.
      [ -z "$(attribute "$p/@offset")" ] || fail "parameter \"$name\" has an offset, which Kdenlive 22.12 ignores"
      factor=$(attribute "$p/@factor")
      factor=${factor:-1}
      for case in min:minimum:$factor max:maximum:$factor default:default:1; do
        IFS=: read -r ours theirs scale <<<"$case"
        given=$(attribute "$p/@$ours") mlt=$(field "$name" "$theirs")
        if awk -v g="$given" -v f="$scale" -v m="$mlt" 'BEGIN { d = g / f - m; exit !(g != "" && m != "" && d < 1e-12 && d > -1e-12) }'; then
          echo "ok: $ours $given / $scale is MLT's $theirs $mlt"
        else
          fail "parameter \"$name\": $ours \"$given\" / $scale is not MLT's $theirs \"$mlt\""
        fi
      done
    done
    ;;
  shotcut)
    folder=$prefix/share/shotcut/qml/filters/quenlor
    [ -f "$folder/meta.qml" ] && [ -f "$folder/ui.qml" ] ||
      { echo "FAILED: no share/shotcut/qml/filters/quenlor/{meta,ui}.qml after cmake --install"; exit 1; }
    # Shotcut reads its QML beside its binary: a copy of the binary in the
    # installed tree, with Shotcut's own QML linked in beside our folder.
    shotcut=$(readlink -f "$(command -v shotcut)")
    system_qml=$(dirname "$shotcut")/../share/shotcut/qml
    mkdir -p "$prefix/bin"
    cp "$shotcut" "$prefix/bin/shotcut"
    for d in "$system_qml"/*; do
      [ "$(basename "$d")" = filters ] || ln -s "$d" "$prefix/share/shotcut/qml/"
    done
    log=$work/shotcut.log
    # Shotcut logs each filter folder it reads and then whether it added the
    # filter, which it does only for a service MLT has. It is stopped at the
    # line after our folder's, or after 60 s.
    HOME=$work/home xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
      "$1" --noupgrade --appdata "$2" >"$3" 2>&1 &
      pid=$!
      for ((t = 0; t < 600; t++)); do
        [ "$(grep -A1 "reading filter metadata \"quenlor\"" "$3" | wc -l)" -ge 2 ] && break
        kill -0 $pid 2>/dev/null || break
        sleep 0.1
      done
      kill -9 $pid 2>/dev/null
      wait $pid 2>/dev/null
      true' shotcut "$prefix/bin/shotcut" "$work/appdata" "$log"
    if ! grep -q 'reading filter metadata' "$log"; then
      tail -n 20 "$log"
      echo "SKIP: Shotcut did not come as far as its filter folders here (no display, no OpenGL?)"
      exit 77
    fi
    if grep -q 'loadFilterMetadata.*added filter "Quenlor"' "$log"; then
      echo "ok: Shotcut $(sed -n 's/.*Starting Shotcut version \([^ ]*\).*/\1/p' "$log") added the filter \"Quenlor\" from $folder"
    else
      grep -i -E 'quenlor|error' "$log" | head -n 20
      fail "Shotcut did not add the filter \"Quenlor\""
    fi
    ;;
esac
[ "$failed" -eq 0 ]
