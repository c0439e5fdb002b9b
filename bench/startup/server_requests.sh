#!/usr/bin/env bash
# How many requests each Windows program of the start-up benchmark makes to
# the Wine server before its window shows: the wizard, its floor and the bare
# window, from the Windows build of bench/startup/run.sh (WIN_BUILD_DIR,
# default build/windows; run that first). Under Wine nearly every call that
# touches a window, a property, an atom, the registry or a file is such a
# round trip, and on a loaded machine each costs tens to hundreds of
# microseconds, so the count says where start-up time goes where the timings
# of run.sh drown in the load of other programs. It does not depend on that
# load: two runs agree within a few requests (those of the wizard's own
# threads). Counted: every request of the program's threads from its first
# one to the request that shows its top-level window (SWP_SHOWWINDOW).
# Extra arguments are more programs to count, as NAME=PATH.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/lib/drive_wizard.sh"
tw_require_tools Xvfb

win=${WIN_BUILD_DIR:-$root/build/windows}
programs=("wizard=$win/app/QuaylineManagerSetup.exe" "floor=$win/bench/startup/floor_win32_window.exe"
  "bare=$win/bench/startup/bare_win32_window.exe" "$@")
for entry in "${programs[@]}"; do
  [ -f "${entry#*=}" ] || { echo "no ${entry#*=}: build it first (bash bench/startup/run.sh)"; exit 1; }
done

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export WINEPREFIX=$win/wineprefix-bench WINEDLLOVERRIDES="mscoree,mshtml="
work=$(mktemp -d "${TMPDIR:-/tmp}/tw-requests.XXXXXX")
stop_wine() { WINEDEBUG=-all "$wineserver" -k 2>/dev/null || true; "$wineserver" -w 2>/dev/null || true; }
trap 'stop_wine; tw_xvfb_stop; rm -rf "$work"' EXIT
"$root/tests/wine/run.sh" "$WINEPREFIX" cmd.exe /c exit 0 >/dev/null 2>&1 ||
  { echo "the Wine prefix $WINEPREFIX could not be made"; exit 1; }
stop_wine
tw_xvfb_start "$work"
mkdir -m 700 "$work/runtime" "$work/temp"
export XDG_RUNTIME_DIR=$work/runtime TMPDIR=$work/temp

# The requests of the one process started with the server channel on; its
# window is the first top-level one of these classes it makes.
count_requests() {
  awk '
    function shows(flags,   d) {
      d = substr(flags, length(flags) - 1, 1)
      return int((index("0123456789abcdef", d) - 1) / 4) % 2
    }
    # First pass: the program is the last process started from outside
    # Wine (its first thread gets no startup info from a Windows parent);
    # the processes it starts itself get some.
    FNR == NR {
      if (/ init_first_thread\(\) = 0 / && /info_size=0,/) program = substr($0, 1, 4)
      next
    }
    !started && index($0, program ": init_first_thread(") == 1 { started = 1; ours[program] = 1 }
    !started { next }
    {
      tid = substr($0, 1, 4)
      if (!(tid in ours)) next
    }
    / new_thread\(\) = 0 / { match($0, /tid=[0-9a-f]+/); ours[substr($0, RSTART + 4, RLENGTH - 4)] = 1; next }
    / create_window\(\) = 0 / && waiting { match($0, /handle=[0-9a-f]+/); top = substr($0, RSTART + 7, RLENGTH - 7); waiting = 0; next }
    /^[0-9a-f]+: [a-z_]+\( / {
      ++count
      if (!top && / create_window\( / && /class=L"(TillwrightForm|FloorWindow|BareWindow)"/) waiting = 1
      if (top && / set_window_pos\( / && index($0, "handle=" top ",")) {
        match($0, /swp_flags=[0-9a-f]+/)
        if (shows(substr($0, RSTART + 10, RLENGTH - 10))) { print count; found = 1; exit }
      }
    }
    END { if (!found) print "not shown" }
  ' "$1" "$1"
}

printf '%-12s %s\n' program "requests to the Wine server before the window shows"
for entry in "${programs[@]}"; do
  name=${entry%%=*}
  program=${entry#*=}
  # A server of its own for each program, tracing every request it serves,
  # with the prefix's services started before the traced program.
  stop_wine
  (WINEDEBUG=-all "$wineserver" -p -d1 -f 2>"$work/$name.server" &)
  sleep 1
  WINEDEBUG=-all timeout 60 "$wine" cmd.exe /c exit 0 >/dev/null 2>&1 || true
  WINEDEBUG=+server timeout 6 "$wine" "$program" >/dev/null 2>&1 || true
  stop_wine
  printf '%-12s %s\n' "$name" "$(count_requests "$work/$name.server")"
done
