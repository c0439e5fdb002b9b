#!/bin/sh
# Runs a Windows test program in a headless prefix of its own whose screen has
# DPI dots per inch: Wine reads HKCU\Control Panel\Desktop\LogPixels.
#   run_at_dpi.sh DPI PREFIX PROGRAM [ARGUMENTS...]
set -eu
dpi=$1
prefix=$2
shift 2
here=$(dirname "$0")
run=$here/../../wine/run.sh
wineserver=$(command -v wineserver || true)
[ -n "$wineserver" ] || wineserver=/usr/lib/wine/wineserver
mkdir -p "$(dirname "$prefix")"
(
  flock 7
  if [ ! -f "$prefix/.dpi-$dpi" ]; then
    "$run" "$prefix" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 7>&-
    # A session started before the key would keep the DPI it found.
    WINEPREFIX=$prefix "$wineserver" -k 7>&- || true
    WINEPREFIX=$prefix "$wineserver" -w 7>&- || true
    touch "$prefix/.dpi-$dpi"
  fi
) 7>"$prefix.dpi.lock"
TW_EXPECT_DPI=$dpi exec "$here/../../wine/run_headless.sh" "$prefix" "$@"
