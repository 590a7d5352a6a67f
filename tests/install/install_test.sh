#!/usr/bin/env bash
# cmake --install gives the command, the effect, the editors' files and the
# GStreamer element (where it is built) where users and hosts look: into an empty prefix; configured for /usr, whose
# multiarch libdir no frei0r host searches; for one user under a HOME, where
# ffmpeg, melt and GStreamer find the effect without FREI0R_PATH. The project
# configures with the effect off, and then needs no frei0r.h.
#   install_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $1"; failed=$((failed + 1)); }
effect_files="lib/frei0r-1/quenlor.so share/shotcut/qml/filters/quenlor/meta.qml
  share/shotcut/qml/filters/quenlor/ui.qml share/kdenlive/effects/frei0r_quenlor.xml"
# The element goes where GStreamer of the same prefix looks: its plug-in
# folder, as pkg-config says, under the prefix.
element_files=""
if [ -f "$build/gst/libgstquenlor.so" ]; then
  gst_prefix=$(pkg-config --variable=prefix gstreamer-1.0)
  element_files=$(pkg-config --variable=pluginsdir gstreamer-1.0 | sed "s|^$gst_prefix/||")/libgstquenlor.so
fi
# installed ROOT WHAT FILE...: each FILE is under ROOT.
installed() {
  local root=$1 what=$2 file; shift 2
  for file in "$@"; do
    [ -f "$root/$file" ] && echo "ok: $what: $file" || fail "$what: no $file"
  done
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null || fail "cmake --install"
installed "$work/prefix" "cmake --install" bin/quenlor $effect_files $element_files
# Only the effect, the editors' files and the element, nothing of the
# one-user components.
extra=$(cd "$work/prefix" && find . -type f ! -path ./bin/quenlor | sed 's|^\./||' | sort | tr '\n' ' ')
[ "$extra" = "$(echo $effect_files $element_files | tr ' ' '\n' | sort | tr '\n' ' ')" ] || fail "cmake --install put more than the command's, the effect's and the element's files: $extra"

# A tree configured for /usr, given the plug-in already built: its install
# rules with DESTDIR. Installing copies the file; what is tested is where.
usr=$work/usr-build
if cmake -S "$source" -B "$usr" -G Ninja -DCMAKE_INSTALL_PREFIX=/usr -DQUENLOR_BUILD_TESTS=OFF \
     >"$work/configure.log" 2>&1; then
  libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$usr/CMakeCache.txt")
  cp "$build/frei0r/quenlor.so" "$usr/frei0r/quenlor.so"
  if DESTDIR=$work/root cmake --install "$usr" --component frei0r >/dev/null; then
    installed "$work/root/usr" "--prefix /usr (libdir $libdir)" $effect_files
  else
    fail "cmake --install --component frei0r of the tree configured for /usr"
  fi
  if [ -n "$element_files" ]; then
    cp "$build/gst/libgstquenlor.so" "$usr/gst/libgstquenlor.so"
    DESTDIR=$work/root cmake --install "$usr" --component gstreamer >/dev/null &&
      installed "$work/root/usr" "--prefix /usr" $element_files ||
      fail "cmake --install --component gstreamer of the tree configured for /usr"
  fi
  # The editors' files are an option.
  if cmake -S "$source" -B "$usr" -DQUENLOR_INSTALL_EDITOR_FILES=OFF >"$work/configure.log" 2>&1 &&
     DESTDIR=$work/root-off cmake --install "$usr" --component frei0r >/dev/null; then
    found=$(cd "$work/root-off" && find . -type f | sed 's|^\./||' | tr '\n' ' ')
    [ "$found" = "usr/lib/frei0r-1/quenlor.so " ] && echo "ok: QUENLOR_INSTALL_EDITOR_FILES=OFF installs the effect alone" ||
      fail "QUENLOR_INSTALL_EDITOR_FILES=OFF installed: $found"
  else
    fail "install with QUENLOR_INSTALL_EDITOR_FILES=OFF"
  fi
else
  tail -n 20 "$work/configure.log"
  fail "configure for --prefix /usr"
fi

home=$work/home
cmake --install "$build" --component frei0r-user --prefix "$home" >/dev/null || fail "cmake --install --component frei0r-user"
installed "$home" "one user" .frei0r-1/lib/quenlor.so .local/share/kdenlive/effects/frei0r_quenlor.xml

# The hosts find the effect where it was installed: MLT in the /usr tree (by
# FREI0R_PATH, since the tree is not /usr), and all three, with no variable,
# in the one user's HOME. A plug-in built with the sanitizers cannot be loaded
# into them.
if [ "${QUENLOR_SANITIZED:-0}" = 1 ]; then
  echo "skipped: the hosts, which cannot load the sanitizers' plug-in"
  no_hosts=1
fi
lists() { grep -qx '  - frei0r.quenlor' <(melt -query filters 2>/dev/null); }
if [ -n "${no_hosts:-}" ]; then
  :
elif command -v melt >/dev/null; then
  FREI0R_PATH=$work/root/usr/lib/frei0r-1 lists && echo "ok: MLT lists frei0r.quenlor from the /usr tree" ||
    fail "MLT does not list frei0r.quenlor from the /usr tree"
  if (unset FREI0R_PATH; HOME=$work/empty lists); then
    echo "skipped: quenlor.so is installed on this machine, so a HOME cannot show where the hosts found it"
  else
    (unset FREI0R_PATH; HOME=$home lists) && echo "ok: MLT lists frei0r.quenlor from the one user's HOME" ||
      fail "MLT does not list frei0r.quenlor from the one user's HOME"
  fi
else
  echo "skipped: melt is not installed"
fi
if [ -n "${no_hosts:-}" ]; then
  :
elif command -v ffmpeg >/dev/null; then
  (unset FREI0R_PATH; HOME=$home ffmpeg -v error -f lavfi -i color=s=16x16 -vf frei0r=filter_name=quenlor:filter_params=0.6 \
     -frames:v 1 -f null -) && echo "ok: ffmpeg finds quenlor in the one user's HOME" ||
    fail "ffmpeg does not find quenlor in the one user's HOME"
else
  echo "skipped: ffmpeg is not installed"
fi
if [ -n "${no_hosts:-}" ]; then
  :
elif command -v gst-inspect-1.0 >/dev/null && gst-inspect-1.0 frei0r >/dev/null 2>&1; then
  (unset FREI0R_PATH; HOME=$home GST_REGISTRY=$work/registry.bin gst-inspect-1.0 frei0r-filter-quenlor >/dev/null 2>&1) &&
    echo "ok: GStreamer finds quenlor in the one user's HOME" || fail "GStreamer does not find quenlor in the one user's HOME"
else
  echo "skipped: GStreamer's frei0r plug-in is not installed"
fi

# A header path that does not exist stands for a machine without frei0r.h, a
# pkg-config that does not exist for one without GStreamer or FFmpeg's libraries.
# Every option for a host's files is off: each QUENLOR_BUILD_<HOST> the tree
# declares (a new binding's too) and the media files'.
host_options=$(find "$source" -path "$source/build" -prune -o -name CMakeLists.txt -print |
  xargs grep -hoE 'option\(QUENLOR_BUILD_[A-Z0-9_]+' | sed 's/^option(//' | grep -vxE 'QUENLOR_BUILD_(TESTS|BENCH)' |
  sort -u | tr '\n' ' ')QUENLOR_MEDIA_FILES
off=()
for option in $host_options; do off+=("-D$option=OFF"); done
if cmake -S "$source" -B "$work/no-frei0r" -G Ninja "${off[@]}" \
     -DQUENLOR_BUILD_TESTS=OFF -DFREI0R_INCLUDE_DIR="$work/nowhere" -DPKG_CONFIG_EXECUTABLE="$work/nowhere/pkg-config" \
     >"$work/configure.log" 2>&1; then
  echo "ok: configured with $host_options off"
else
  tail -n 20 "$work/configure.log"
  fail "configure with $host_options off"
fi
[ "$failed" -eq 0 ]
