#!/usr/bin/env bash
# The command on media files, against Debian's ffmpeg and ffprobe: tiny clips
# made here (64 x 48, a few frames), corrected, and checked for what must be
# kept (every other stream byte for byte, metadata, chapters, colour tags,
# HDR10 side data, timestamps) and for their frames, which equal the Y4M
# path's output (exactly for lossless codecs; for lossy ones, after encoding
# the Y4M path's frames with the same encoder and settings).
# Usage: media_test.sh QUENLOR
set -uo pipefail
quenlor=$(realpath "${1:?usage: media_test.sh QUENLOR}")
for tool in ffmpeg ffprobe; do
  command -v $tool >/dev/null || { echo "skipped: no $tool"; echo "0 passed, 0 failed"; exit 0; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
passed=0 failed=0
check() {
  if eval "$2"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $1"; fi
}
ff() { ffmpeg -nostdin -v error -y "$@"; }
probe() { ffprobe -v error "$@"; }
# A stream's packets as they are in the container (-c copy).
packets() { ff -i "$1" -map "0:$2" -c copy -f data -; }
# The decoded frames of the first video stream, as raw samples.
frames() { ff -i "$1" -map 0:v:0 -f rawvideo - 2>/dev/null; }  # quiet when cmp stops reading at a difference
# The Y4M path's output for a clip's decoded frames.
y4m_path() {  # CLIP ANGLE OUT.y4m [PIX_FMT]
  ff -i "$1" -map 0:v:0 ${4:+-pix_fmt $4} -f yuv4mpegpipe -strict -1 "$work/decoded.y4m" &&
    "$quenlor" --quiet --angle "$2" "$work/decoded.y4m" "$3"
}
encoders=$(ffmpeg -hide_banner -encoders 2>/dev/null)
has_encoder() { grep -q " $1 " <<<"$encoders"; }
same_entries() {  # WHAT FILE_A FILE_B ffprobe-options...
  local a=$2 b=$3
  shift 3
  cmp -s <(probe "$@" "$a") <(probe "$@" "$b")
}
tags="stream=codec_name,pix_fmt,color_range,color_space,color_transfer,color_primaries,width,height"

# H.264 with AAC in MP4, BT.709 tags and a title.
ff -f lavfi -i testsrc2=size=64x48:rate=25 -f lavfi -i sine=frequency=440:sample_rate=48000 -t 0.4 \
  -c:v libx264 -pix_fmt yuv420p -color_primaries bt709 -color_trc bt709 -colorspace bt709 -color_range tv \
  -c:a aac -shortest -metadata title=Quenlor h264.mp4
"$quenlor" --quiet --angle 12.5 h264.mp4 h264-out.mp4; status=$?
check "H.264 + AAC: done" "[ $status -eq 0 ]"
check "H.264 + AAC: the audio's packets unchanged" "cmp -s <(packets h264.mp4 a) <(packets h264-out.mp4 a)"
check "H.264 + AAC: codec, pixel format, colour tags" "same_entries tags h264.mp4 h264-out.mp4 -show_entries $tags -of csv"
check "H.264 + AAC: the title" "same_entries title h264.mp4 h264-out.mp4 -show_entries format_tags=title -of csv"
check "H.264 + AAC: the frames' timestamps" \
  "same_entries pts h264.mp4 h264-out.mp4 -select_streams v -show_entries frame=pts -of csv"
y4m_path h264.mp4 12.5 h264-y4m.y4m && ff -i h264-y4m.y4m -c:v libx264 -crf 16 -preset medium h264-y4m.mp4
check "H.264 + AAC: the frames are the Y4M path's through the same encoder" \
  "cmp -s <(frames h264-out.mp4) <(frames h264-y4m.mp4)"
check "H.264 + AAC: the frames changed" "! cmp -s <(frames h264.mp4) <(frames h264-out.mp4)"

# FFV1 at 10 bits 4:2:2 in Matroska, with chapters, a subtitle stream and
# an attachment-free stream's metadata.
printf ';FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=200\ntitle=One\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=200\nEND=400\ntitle=Two\n' >chapters.txt
printf '1\n00:00:00,000 --> 00:00:00,300\nHello\n\n2\n00:00:00,300 --> 00:00:00,400\nAgain\n' >subtitles.srt
ff -f lavfi -i testsrc2=size=64x48:rate=25 -i subtitles.srt -i chapters.txt -t 0.4 -map 0:v -map 1:s \
  -map_metadata 2 -map_chapters 2 -c:v ffv1 -pix_fmt yuv422p10le -c:s srt -metadata:s:s:0 language=jpn ffv1.mkv
"$quenlor" --quiet --angle -33.3 ffv1.mkv ffv1-out.mkv; status=$?
check "FFV1: done" "[ $status -eq 0 ]"
check "FFV1: the subtitles' packets unchanged" "cmp -s <(packets ffv1.mkv s) <(packets ffv1-out.mkv s)"
check "FFV1: the subtitles' language" \
  "same_entries language ffv1.mkv ffv1-out.mkv -select_streams s -show_entries stream_tags=language -of csv"
check "FFV1: the chapters" "same_entries chapters ffv1.mkv ffv1-out.mkv -show_chapters -of csv"
check "FFV1: pixel format and tags" "same_entries tags ffv1.mkv ffv1-out.mkv -show_entries $tags -of csv"
y4m_path ffv1.mkv -33.3 ffv1-y4m.y4m
check "FFV1: the frames are exactly the Y4M path's" "cmp -s <(frames ffv1-out.mkv) <(frames ffv1-y4m.y4m)"

# ProRes 4:2:2 10-bit in Matroska with AAC: prores_ks again, as the Y4M path's frames through it.
ff -f lavfi -i testsrc2=size=64x48:rate=25 -f lavfi -i sine=sample_rate=48000 -t 0.2 -c:v prores_ks \
  -pix_fmt yuv422p10le -c:a aac -shortest prores.mkv
"$quenlor" --quiet --angle 45 prores.mkv prores-out.mkv; status=$?
y4m_path prores.mkv 45 prores-y4m.y4m && ff -i prores-y4m.y4m -c:v prores_ks prores-y4m.mkv
check "ProRes: the audio's packets unchanged" "[ $status -eq 0 ] && cmp -s <(packets prores.mkv a) <(packets prores-out.mkv a)"
check "ProRes: the frames are the Y4M path's through prores_ks" "cmp -s <(frames prores-out.mkv) <(frames prores-y4m.mkv)"

# A media file into YUV4MPEG2 by the output's name: the Y4M path's frames exactly.
"$quenlor" --quiet --angle -7.5 ffv1.mkv ffv1-out.y4m 2>/dev/null; status=$?
y4m_path ffv1.mkv -7.5 ffv1-y4m-7.y4m
check "into .y4m: the Y4M path's frames" \
  "[ $status -eq 0 ] && head -c 9 ffv1-out.y4m | grep -q YUV4MPEG2 && cmp -s <(frames ffv1-out.y4m) <(frames ffv1-y4m-7.y4m)"

# An attachment (a font, as subtitles carry) goes along.
printf 'not really a font' >font.ttf
ff -i ffv1.mkv -attach font.ttf -metadata:s:t mimetype=application/x-truetype-font -c copy attached.mkv
"$quenlor" --quiet attached.mkv attached-out.mkv; status=$?
attachment() { ff -dump_attachment:t:0 "$2" -i "$1" 2>/dev/null; cat "$2"; }
check "an attachment: kept as it was" \
  "[ $status -eq 0 ] && [ \"\$(attachment attached-out.mkv got.ttf)\" = 'not really a font' ]"

# A variable rate starting at 5 s: the timestamps stay as they were.
ff -f lavfi -i testsrc2=size=64x48:rate=25 -frames:v 12 -vf "setpts='5/TB+if(lt(N,6),N*0.04,0.24+(N-6)*0.1)/TB'" \
  -fps_mode passthrough -c:v ffv1 vfr.mkv
"$quenlor" --quiet --angle 60 vfr.mkv vfr-out.mkv; status=$?
check "variable rate: done" "[ $status -eq 0 ]"
check "variable rate: every frame's time" \
  "same_entries times vfr.mkv vfr-out.mkv -select_streams v -show_entries frame=pts_time -of csv"
check "variable rate: it is variable" \
  "[ \"\$(probe -select_streams v -show_entries frame=pts_time -of csv=p=0 vfr-out.mkv | head -n 1)\" = 5.000000 ]"

# Semi-planar layouts (NV12, NV21) as the rawvideo decoder hands them out:
# repacked losslessly, the same samples as the planar path.
for layout in nv12:yuv420p nv21:yuv420p; do
  semi=${layout%%:*} planar=${layout#*:}
  ff -f lavfi -i testsrc2=size=64x48:rate=25 -frames:v 3 -pix_fmt "$semi" -c:v rawvideo "$semi.nut"
  "$quenlor" --quiet --angle 77.7 "$semi.nut" "$semi-out.nut"; status=$?
  y4m_path "$semi.nut" 77.7 "$semi-y4m.y4m" "$planar"
  check "$semi: the samples of the planar path" \
    "[ $status -eq 0 ] && cmp -s <(ff -i $semi-out.nut -pix_fmt $planar -f rawvideo -) <(frames $semi-y4m.y4m)"
  check "$semi: stays $semi" "[ \"\$(probe -show_entries stream=pix_fmt -of csv=p=0 $semi-out.nut)\" = $semi ]"
done

# --keyframes on a media file: each frame is the --angle run's at its tag
# (25 fps: #0=0, 0.16 s=40 is 10 degrees a frame, held after frame 4).
"$quenlor" --quiet --keyframes '#0=0,0.16=40' ffv1.mkv keyed.mkv; status=$?
frame_bytes=$((64 * 48 * 2 * 2))
frames keyed.mkv >keyed.raw
ok=1
for f in 0 1 2 3 4 5 6 7 8 9; do
  angle=$((f < 4 ? f * 10 : 40))
  [ -e "angle-$angle.raw" ] || { "$quenlor" --quiet --angle "$angle" ffv1.mkv "angle-$angle.mkv" && frames "angle-$angle.mkv" >"angle-$angle.raw"; }
  cmp -s <(dd if=keyed.raw bs=$frame_bytes skip=$f count=1 status=none) \
    <(dd if="angle-$angle.raw" bs=$frame_bytes skip=$f count=1 status=none) || ok=0
done
check "keyframes: the fixture shows a change" "! cmp -s angle-0.raw angle-40.raw"
check "keyframes: every frame is the --angle frame at its tag" "[ $status -eq 0 ] && [ $ok = 1 ]"

# HDR10 in HEVC: the mastering display and light level stay, and so do the
# BT.2020 / PQ tags; the frames equal the Y4M path's through the same encoder.
if has_encoder libx265; then
  hdr="master-display=G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)L(10000000,1):max-cll=1000,400"
  ff -f lavfi -i testsrc2=size=64x48:rate=25 -t 0.2 -c:v libx265 -pix_fmt yuv420p10le -color_primaries bt2020 \
    -color_trc smpte2084 -colorspace bt2020nc -x265-params "log-level=error:hdr-opt=1:repeat-headers=1:$hdr" hdr.mkv
  "$quenlor" --quiet --angle 20 hdr.mkv hdr-out.mkv; status=$?
  hdr_data() { probe -select_streams v -read_intervals %+#1 -show_frames "$1" | grep -E '^(red|green|blue|white_point|min_luminance|max_luminance|max_content|max_average)'; }
  check "HDR10: done" "[ $status -eq 0 ]"
  check "HDR10: mastering display and content light level" "[ -n \"\$(hdr_data hdr.mkv)\" ] && cmp -s <(hdr_data hdr.mkv) <(hdr_data hdr-out.mkv)"
  check "HDR10: BT.2020 and PQ" "same_entries tags hdr.mkv hdr-out.mkv -show_entries $tags -of csv"
  y4m_path hdr.mkv 20 hdr-y4m.y4m &&
    ff -i hdr-y4m.y4m -c:v libx265 -crf 18 -color_primaries bt2020 -color_trc smpte2084 -colorspace bt2020nc \
      -x265-params "hdr-opt=1:repeat-headers=1:$hdr:log-level=error" hdr-y4m.mkv
  check "HDR10: the frames are the Y4M path's through the same encoder" "cmp -s <(frames hdr-out.mkv) <(frames hdr-y4m.mkv)"
else
  echo "skipped: HDR10 in HEVC (Debian's ffmpeg here has no libx265)"
fi

# Errors name the file and libav's or the command's reason; nothing is left.
"$quenlor" --quiet h264.mp4 no-extension 2>err.txt; status=$?
check "no container for the output's name: refused" \
  "[ $status -eq 1 ] && grep -q \"^quenlor: cannot tell a container from the name of output 'no-extension'\" err.txt && [ ! -e no-extension ]"
"$quenlor" --quiet --codec no-such-encoder h264.mp4 bad.mp4 2>err.txt; status=$?
check "an unknown encoder: refused" "[ $status -eq 1 ] && grep -q 'no-such-encoder' err.txt && [ ! -e bad.mp4 ]"
"$quenlor" --quiet --codec-options 'no-such-option=1' h264.mp4 bad.mp4 2>err.txt; status=$?
check "an unknown encoder option: refused" "[ $status -eq 1 ] && grep -q \"no option 'no-such-option'\" err.txt && [ ! -e bad.mp4 ]"
"$quenlor" --quiet h264.mp4 - >stdout.bin 2>err.txt; status=$?
check "standard output for a media file: refused before a byte" \
  "[ $status -eq 1 ] && [ ! -s stdout.bin ] && [ \"\$(cat err.txt)\" = \"quenlor: a media file's output needs a file name, whose extension chooses the container\" ]"
head -c 3000 h264.mp4 >cut.mp4
"$quenlor" --quiet cut.mp4 cut-out.mkv 2>err.txt; status=$?
check "a cut file: one line naming it" "[ $status -eq 1 ] && [ \$(wc -l <err.txt) -eq 1 ] && grep -q \"input 'cut.mp4'\" err.txt"
check "nothing left beside the outputs" "! ls -A | grep -q '^\.quenlor-'"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
