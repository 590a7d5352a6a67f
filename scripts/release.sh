#!/usr/bin/env bash
# Builds the release twice from scratch, from the committed tree in two
# different folders, and checks that Quenlor.auf, quenlor.exe, Quenlor.auf2
# and both packages come out byte for byte the same; then leaves the packages
# in dist/.
#   release.sh [COMMIT]        (default HEAD)
set -euo pipefail
cd "$(dirname "$0")/.."
commit=${1:-HEAD}
bash scripts/setup.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
epoch=$(git log -1 --format=%ct "$commit")
for side in first second-folder-of-another-name; do
  mkdir -p "$work/$side"
  git archive "$commit" | tar -x -C "$work/$side"
  echo "== building in $work/$side"
  (cd "$work/$side" && bash scripts/build.sh win32 && bash scripts/build.sh win64 &&
    SOURCE_DATE_EPOCH=$epoch bash scripts/package.sh >/dev/null &&
    SOURCE_DATE_EPOCH=$epoch bash scripts/package-aviutl2.sh >/dev/null)
done
a=$work/first
b=$work/second-folder-of-another-name
status=0
for f in build/win32/plugin/Quenlor.auf build/win32/cli/quenlor.exe build/win64/aviutl2/Quenlor.auf2 \
  dist/Quenlor-*[0-9].zip dist/Quenlor-*-aviutl2.au2pkg.zip; do
  name=$(cd "$a" && ls $f)
  if cmp -s "$a/$name" "$b/$name"; then
    echo "same bytes: $name ($(sha256sum <"$a/$name" | cut -c1-16))"
  else
    echo "DIFFERENT: $name" >&2
    status=1
  fi
done
[ $status -eq 0 ] || exit 1
mkdir -p dist
cp "$a"/dist/Quenlor-*.zip dist/
for zip in "$a"/dist/Quenlor-*.zip; do echo "dist/$(basename "$zip"): built twice, identical"; done
