#!/bin/sh
# Runs a Windows test program in a prefix of its own whose screen has DPI dots
# per inch (Wine reads HKCU\Control Panel\Desktop\LogPixels), through Wine's
# X11 driver on a private Xvfb screen. Wine's headless driver has a 1024 x 768
# screen, smaller than the form at 200 %; a screen of the size such a scale is
# offered on lets the tests require every window and control on it.
#   run_at_dpi.sh DPI PREFIX PROGRAM [ARGUMENTS...]
# TW_DPI_SCREEN (WIDTHxHEIGHTxDEPTH, default 2560x1600x24) sets another screen.
set -eu
dpi=$1
prefix=$2
shift 2
here=$(dirname "$0")
run=$here/../../wine/run.sh
screen=${TW_DPI_SCREEN:-2560x1600x24}
wineserver=$(command -v wineserver || true)
[ -n "$wineserver" ] || wineserver=/usr/lib/wine/wineserver
mkdir -p "$(dirname "$prefix")"

# One run of a prefix at a time: its session belongs to one display.
exec 7>"$prefix.dpi.lock"
flock 7

work=$(mktemp -d "${TMPDIR:-/tmp}/tw-dpi.XXXXXX")
xvfb=
cleanup() {
  # A session kept alive past the run would hold on to a display that is gone.
  WINEPREFIX=$prefix "$wineserver" -k 7>&- 2>/dev/null || true
  WINEPREFIX=$prefix "$wineserver" -w 7>&- 2>/dev/null || true
  [ -z "$xvfb" ] || { kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# -displayfd lets the server pick a free display number and tell us.
Xvfb -displayfd 9 -screen 0 "$screen" -nolisten tcp -noreset 9>"$work/display" 7>&- >"$work/xvfb.log" 2>&1 &
xvfb=$!
tries=0
until [ -s "$work/display" ]; do
  tries=$((tries + 1))
  if [ "$tries" -gt 200 ] || ! kill -0 "$xvfb" 2>/dev/null; then
    echo "$0: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
  fi
  sleep 0.1
done
DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
export DISPLAY

# A session started before the key, or on another display, would keep what it found.
WINEPREFIX=$prefix "$wineserver" -k 7>&- 2>/dev/null || true
WINEPREFIX=$prefix "$wineserver" -w 7>&- 2>/dev/null || true
if [ ! -f "$prefix/.dpi-$dpi" ]; then
  "$run" "$prefix" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 7>&-
  # The form's Tahoma, as a Windows system has it (Wine here does not load
  # the fonts of its own data folder).
  for font in /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf; do
    [ -f "$font" ] && cp "$font" "$prefix/drive_c/windows/Fonts/"
  done
  WINEPREFIX=$prefix "$wineserver" -k 7>&- 2>/dev/null || true
  WINEPREFIX=$prefix "$wineserver" -w 7>&- 2>/dev/null || true
  touch "$prefix/.dpi-$dpi"
fi
status=0
TW_EXPECT_DPI=$dpi "$run" "$prefix" "$@" 7>&- || status=$?
exit "$status"
