#!/usr/bin/env bash
# The plug-in's output equals the frei0r effect's for the same image and tag,
# byte for byte: the frames from the test host under Wine against those of the
# native rgba_correct (the effect's RGBA path on raw files).
#   same_as_frei0r_test.sh RGBA_CORRECT WINE_RUN TEST_HOST QUENLOR_AUF2 PHOTO_JPG
set -euo pipefail
rgba_correct=$1 wine_run=$2 host=$3 dll=$4 photo=$5
[ -x "$rgba_correct" ] || { echo "same_as_frei0r: no native rgba_correct at $rgba_correct (build the native preset first)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ffmpeg -v error -y -i "$photo" -vf "scale=640:360:force_original_aspect_ratio=increase,crop=640:360" \
  -frames:v 1 -f rawvideo -pix_fmt rgba "$work/photo.rgba"
"$wine_run" "$host" --noise 333 201 16 "$work/noise.rgba"
# Item values and the tags they mean.
values=(0.05 -0.05 12.5 60 -123.4 200 -200)
tags=(1 -1 125 600 -1234 2000 -2000)
status=0
for image in photo:640:360 noise:333:201; do
  IFS=: read -r name w h <<<"$image"
  "$wine_run" "$host" --correct "$dll" "$w" "$h" "$work/$name.rgba" "$work/$name.auf2.rgba" "${values[@]}" >/dev/null
  : >"$work/$name.frei0r.rgba"
  for tag in "${tags[@]}"; do
    "$rgba_correct" "$tag" "$w" "$h" "$work/$name.rgba" "$work/one.rgba"
    cat "$work/one.rgba" >>"$work/$name.frei0r.rgba"
  done
  if cmp "$work/$name.auf2.rgba" "$work/$name.frei0r.rgba"; then
    echo "$name ${w}x$h at tags ${tags[*]}: Quenlor.auf2 under Wine and the frei0r path natively give the same bytes"
  else
    echo "same_as_frei0r: $name differs" >&2
    status=1
  fi
done
exit $status
