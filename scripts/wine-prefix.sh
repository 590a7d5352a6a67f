# Sourced: makes a fresh Wine prefix in a temporary folder with the null
# graphics driver (real windows, fonts and memory; nothing drawn), and removes
# it when the calling shell exits. 32-bit by default (the AviUtl DLL's host);
# `source scripts/wine-prefix.sh win64` makes a 64-bit one for ExEdit2's.
# A prefix that an earlier sourcing made in the same shell goes first.
case "${1:-}" in
  win64) quenlor_wine_arch=win64 ;;
  *) quenlor_wine_arch=win32 ;;
esac
quenlor_wine_cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$QUENLOR_WINE_DIR"
}
[ -n "${QUENLOR_WINE_DIR:-}" ] && quenlor_wine_cleanup
QUENLOR_WINE_DIR=$(mktemp -d "${TMPDIR:-/tmp}/quenlor-wine.XXXXXX")
export WINEPREFIX="$QUENLOR_WINE_DIR/prefix"
export WINEARCH=$quenlor_wine_arch
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
trap quenlor_wine_cleanup EXIT
wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
# A crashing program ends with its fault instead of hanging in winedbg: the
# debugger to start does not exist.
wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d 'no-debugger.exe' /f >/dev/null 2>&1
wineserver -w
