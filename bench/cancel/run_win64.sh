#!/usr/bin/env bash
# The Windows edition's cancel, as the user meets it: the wizard (release,
# x86_64, sandbox profile) under wine64 on Xvfb against the sandbox, its
# download held in a phase, Cancel clicked and the question answered Yes. For
# each phase it prints the median and the longest time from the answer to the
# wizard's window gone from the screen and to the wizard's process ended.
# Phases: the body flowing (a slow drip), the body stalled (the server goes
# silent mid-body) and the retry countdown (the package answers 404).
#   run_win64.sh [--runs N]   (default 5 per phase)
# PHASES picks phases (default "body stalled retry"). WINE_TRACE (a WINEDEBUG
# value, say +timestamp,+wininet) with TRACE_FILE writes Wine's trace there,
# with the moments of the answer, the window's going and the end on the same
# clock (seconds since boot): Xvfb runs no window manager, and Wine's X11
# driver waits up to two seconds for one to withdraw each window it hides, the
# question box among them, before the answer reaches the wizard. The trace's
# "wait_for_withdrawn_state" line marks where that wait ends.
# The sandbox listens on the profile's fixed ports: on a shared machine run it
# in a network namespace of its own (unshare -n, with lo up).
# BUILD_DIR and NATIVE_BUILD_DIR name the Windows and the native build trees;
# WIZARD_EXE and SANDBOX_EXE take programs built elsewhere instead.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=5
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    *) echo "usage: $0 [--runs N]" >&2; exit 2 ;;
  esac
done
source "$root/scripts/lib/ccache.sh"
source "$root/scripts/lib/drive_wizard.sh"
tw_require_tools Xvfb xdotool minisign || exit 1

build=${BUILD_DIR:-$root/build/win64-bench-sandbox}
native=${NATIVE_BUILD_DIR:-$root/build-bench}
wizard=${WIZARD_EXE:-}
sandbox=${SANDBOX_EXE:-}
if [ -z "$wizard" ]; then
  mkdir -p "$(dirname "$build")"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_BUILD_TESTS=OFF -DTW_PROFILE=sandbox \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" >"$build.configure.log" 2>&1 ||
    { cat "$build.configure.log"; exit 1; }
  cmake --build "$build" --target QuaylineManagerSetup sample_installer -j2 || exit 1
  wizard=$build/app/QuaylineManagerSetup.exe
fi
if [ -z "$sandbox" ]; then
  cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_BUILD_TESTS=OFF >/dev/null || exit 1
  cmake --build "$native" --target sandbox -j2 || exit 1
  sandbox=$native/tools/sandbox/sandbox
fi
installer=${INSTALLER_EXE:-$(dirname "$wizard")/../tools/win32/sample_installer.exe}
prefix=${WINE_PREFIX:-$(dirname "$wizard")/../wineprefix-bench}
run=$root/tests/wine/run.sh
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

work=$(mktemp -d "${TMPDIR:-/tmp}/tw-cancel-bench.XXXXXX")
cleanup() {
  WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true
  tw_sandbox_stop
  tw_xvfb_stop
  rm -rf "$work"
}
trap cleanup EXIT

# Big enough that no phase ends on its own while it is measured.
head -c $((8 << 20)) /dev/urandom >"$work/package.exe"
[ -f "$installer" ] && cat "$installer" >"$work/package.exe"
head -c $((8 << 20)) /dev/urandom >>"$work/package.exe"
minisign -S -s "$root/tools/sandbox/keys/sandbox.key" -m "$work/package.exe" -x "$work/package.exe.minisig" \
  </dev/null >/dev/null || { tw_log "cannot sign the package"; exit 1; }
tw_sandbox_start "$sandbox" "$work" --package "$work/package.exe" --signature "$work/package.exe.minisig" || exit 1
tw_xvfb_start "$work" || exit 1
# The prefix as the end-to-end test sets it up, made once, outside the
# measured runs: the form's Tahoma and a temporary folder of the run's own.
mkdir -p "$work/temp"
temp_windows="Z:${work//\//\\}\\temp"
"$run" "$prefix" reg add 'HKCU\Environment' /v TEMP /d "$temp_windows" /f >/dev/null || exit 1
"$run" "$prefix" reg add 'HKCU\Environment' /v TMP /d "$temp_windows" /f >/dev/null || exit 1
for font in /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf; do
  [ -f "$font" ] && cp "$font" "$prefix/drive_c/windows/Fonts/"
done
WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true
WINEPREFIX=$prefix "$wineserver" -w 2>/dev/null || true

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# Cancel: the gauge page's button and the countdown page's stand at the same
# place (392,58 and 390,58 on the bottom page, 124 x 27).
click_cancel=(454 256)
# The question's Yes button, in the question box.
click_yes=(133 61)

# measure PHASE FAULT_QUERY SETTLE_SECONDS: one run; appends "window process"
# milliseconds to $work/PHASE, or nothing when the run could not be set up.
measure() {
  local phase=$1 query=$2 settle=$3 pid window question t0 gone=
  curl -fsS "$TW_SANDBOX_URL/_sandbox/fault?$query" >/dev/null || { tw_log "sandbox refused $query"; return 1; }
  : >"$work/sandbox.log.mark"
  local posts_before
  posts_before=$(grep -c '^sandbox: http POST /download/' "$work/sandbox.log")
  if [ -n "${WINE_TRACE:-}" ]; then
    # For finding where the time goes: Wine's own trace with time stamps.
    (export WINEPREFIX=$prefix WINELOADER=$(command -v wine64 || echo /usr/lib/wine/wine64) WINEDEBUG=$WINE_TRACE
     exec "$WINELOADER" "$wizard" 2>>"$TRACE_FILE") &
  else
    "$run" "$prefix" "$wizard" &
  fi
  pid=$!
  if ! tw_wait_window "$pid" 60; then kill "$pid" 2>/dev/null; return 1; fi
  window=$TW_WINDOW
  local start
  start=$(tw_window_height "$window")
  tw_click "$window" "${TW_CLICK_LICENSE[@]}"
  tw_click "$window" "${TW_CLICK_SERVICE_LEVEL[@]}"
  tw_click "$window" "${TW_CLICK_PROCEED[@]}"
  posted() { [ "$(grep -c '^sandbox: http POST /download/' "$work/sandbox.log")" -gt "$posts_before" ]; }
  if ! tw_wait_height_change "$window" "$pid" "$start" 30 || ! tw_wait_until 30 posted; then
    tw_log "$phase: the download did not start"
    [ -n "${SHOTS_DIR:-}" ] && tw_shot root "$SHOTS_DIR/$phase-not-started.png"
    kill "$pid" 2>/dev/null
    return 1
  fi
  sleep "$settle"
  tw_click "$window" "${click_cancel[@]}"
  if ! tw_wait_other_window "$pid" "$window" 20; then
    tw_log "$phase: no question after Cancel"
    kill "$pid" 2>/dev/null
    return 1
  fi
  question=$TW_OTHER_WINDOW
  # Clicked, not typed: a key sent to a window that has no focus yet may be
  # dropped, and the run would measure that instead of the cancel.
  timeout 10 xdotool mousemove --window "$question" "${click_yes[@]}" click 1
  t0=$(now_ms)
  [ -n "${TRACE_FILE:-}" ] && echo "answered at uptime $(cut -d' ' -f1 /proc/uptime)" >>"$TRACE_FILE"
  local deadline=$((SECONDS + 60))
  while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
    if [ -z "$gone" ] && ! xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -qx -- "$window"; then
      gone=$(($(now_ms) - t0))
      [ -n "${TRACE_FILE:-}" ] && echo "window gone at uptime $(cut -d' ' -f1 /proc/uptime)" >>"$TRACE_FILE"
    fi
    sleep 0.005
  done
  local ended=$(($(now_ms) - t0))
  [ -n "${TRACE_FILE:-}" ] && echo "ended at uptime $(cut -d' ' -f1 /proc/uptime)" >>"$TRACE_FILE"
  [ -n "$gone" ] || gone=$ended
  wait "$pid" 2>/dev/null
  echo "$gone $ended" >>"$work/$phase"
}

report() {
  local phase=$1 label=$2
  [ -s "$work/$phase" ] || { printf '%-18s %s\n' "$label" "no run"; return; }
  local n window_med window_max end_med end_max
  n=$(wc -l <"$work/$phase")
  window_med=$(cut -d' ' -f1 "$work/$phase" | sort -n | sed -n "$((n / 2 + 1))p")
  window_max=$(cut -d' ' -f1 "$work/$phase" | sort -n | tail -n 1)
  end_med=$(cut -d' ' -f2 "$work/$phase" | sort -n | sed -n "$((n / 2 + 1))p")
  end_max=$(cut -d' ' -f2 "$work/$phase" | sort -n | tail -n 1)
  printf '%-18s %5d %14d %14d %14d %14d\n' "$label" "$n" "$window_med" "$window_max" "$end_med" "$end_max"
}

phases=${PHASES:-body stalled retry}
for i in $(seq "$runs"); do
  for phase in $phases; do
    case $phase in
      body) measure body 'mode=drip&seconds=300' 2 ;;
      stalled) measure stalled 'mode=stall&after=1000000' 3 ;;
      retry) measure retry 'mode=404' 3 ;;
    esac
  done
done
printf '%-18s %5s %14s %14s %14s %14s\n' phase runs "window med ms" "window max ms" "end med ms" "end max ms"
report body "body flowing"
report stalled "body stalled"
report retry "retry countdown"
