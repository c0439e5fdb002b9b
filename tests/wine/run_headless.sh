#!/bin/sh
# CTest's emulator for the Windows suites that open windows: tests/wine/run.sh in a prefix
# of its own whose graphics driver is Wine's null driver, so that windows,
# focus, timers and message boxes work with no display at all. The driver is
# chosen by the prefix's first desktop, so the key is set once, before the
# session that first shows a window. Wine here does not load the fonts of its
# own data folder, so the form's Tahoma (package fonts-wine) is copied into
# the prefix's font folder, as a Windows system has it.
#   run_headless.sh PREFIX PROGRAM [ARGUMENTS...]
set -eu
. "$(dirname "$0")/../../scripts/lib/arguments.sh"
tw_need_arguments 2 $# "PREFIX PROGRAM [ARGUMENTS...]"
prefix=$1
shift
run=$(dirname "$0")/run.sh
wineserver=$(command -v wineserver || true)
[ -n "$wineserver" ] || wineserver=/usr/lib/wine/wineserver

mkdir -p "$(dirname "$prefix")"
(
  flock 8
  if [ ! -f "$prefix/.null-graphics" ]; then
    "$run" "$prefix" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 8>&-
    # A session started before the key would keep the driver it found.
    WINEPREFIX=$prefix "$wineserver" -k 8>&- || true
    WINEPREFIX=$prefix "$wineserver" -w 8>&- || true
    for font in /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf; do
      [ -f "$font" ] && cp "$font" "$prefix/drive_c/windows/Fonts/"
    done
    touch "$prefix/.null-graphics"
  fi
) 8>"$prefix.graphics.lock"

exec "$run" "$prefix" "$@"
