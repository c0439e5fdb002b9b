#!/usr/bin/env bash
# Start-up to the first shown window: builds the wizard (release, sandbox
# profile), its floor program (the first page made raw in Qt) and a bare Qt
# window, starts a private Xvfb and times the three interleaved
# (StartupBench.cpp): once with no ad server and once with one that never
# answers. Extra arguments go to the program, e.g. --pairs 21.
#
# The Windows edition joins when its build exists (WIN_BUILD_DIR, default
# build/windows): its wizard against the Win32 floor and a bare Win32 window
# of the same size, all under Wine, in the same run, in a Wine prefix of that build made
# before the first pair (a new prefix shows a window of its own first).
# TW_BENCH_EDITIONS=linux (or windows) times one edition alone; both by default.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/lib/ccache.sh"
source "$root/scripts/lib/drive_wizard.sh"
tw_require_tools Xvfb

build=${BUILD_DIR:-$root/build/bench}
mkdir -p "$(dirname "$build")"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_PROFILE=sandbox -DTW_BUILD_TESTS=OFF \
  >"$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j2 --target QuaylineManagerSetup floor_qt_window bare_qt_window startup_bench

work=$(mktemp -d "${TMPDIR:-/tmp}/tw-startup.XXXXXX")
wine_prefix=
# The prefix's server outlives its programs and would keep talking to this
# run's display after it is gone.
stop_wine() { [ -z "$wine_prefix" ] || WINEPREFIX=$wine_prefix "$wineserver" -k 2>/dev/null || true; }
trap 'stop_wine; tw_xvfb_stop; rm -rf "$work"' EXIT
tw_xvfb_start "$work"
# The programs' own folders: runtime files and the wizard's temporary copy.
mkdir -m 700 "$work/runtime" "$work/temp"
export XDG_RUNTIME_DIR=$work/runtime TMPDIR=$work/temp

only=${TW_BENCH_EDITIONS:-all}
case $only in all | linux | windows) ;; *) echo "TW_BENCH_EDITIONS: all, linux or windows, not $only"; exit 2 ;; esac
editions=()
[ "$only" = windows ] || editions+=(--edition Linux "$build/app/QuaylineManagerSetup" "$build/bench/startup/floor_qt_window"
  "$build/bench/startup/bare_qt_window")
win=${WIN_BUILD_DIR:-$root/build/windows}
# The Windows pair is built here too when the cross compiler is installed.
if [ "$only" != linux ] && command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1; then
  cmake -S "$root" -B "$win" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_PROFILE=sandbox -DTW_BUILD_TESTS=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" >"$win.configure.log" 2>&1 ||
    { cat "$win.configure.log"; exit 1; }
  cmake --build "$win" -j2 --target QuaylineManagerSetup floor_win32_window bare_win32_window
fi
if [ "$only" != linux ] && [ -f "$win/app/QuaylineManagerSetup.exe" ] && [ -f "$win/bench/startup/floor_win32_window.exe" ] &&
  [ -f "$win/bench/startup/bare_win32_window.exe" ]; then
  # Debian keeps wine64 and wineserver out of PATH.
  wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
  wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
  wine_prefix=$win/wineprefix-bench
  # Made (once) and started here, on this run's display, by the tests' own Wine runner.
  "$root/tests/wine/run.sh" "$wine_prefix" cmd.exe /c exit 0 >/dev/null 2>&1 ||
    { echo "the Wine prefix $wine_prefix could not be made: see $wine_prefix.log"; exit 1; }
  # Wine makes its programs' sockets in the server: the first program started
  # by the benchmark starts it again, inside the benchmark's own network.
  stop_wine
  WINEPREFIX=$wine_prefix "$wineserver" -w 2>/dev/null || true
  # Both programs' diagnostics off alike: Wine's console notes cost time too.
  export WINEPREFIX=$wine_prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  editions+=(--edition Windows "$win/app/QuaylineManagerSetup.exe" "$win/bench/startup/floor_win32_window.exe"
    "$win/bench/startup/bare_win32_window.exe"
    --launcher "$wine")
fi

[ ${#editions[@]} -gt 0 ] || { echo "no Windows build to time in $win"; exit 1; }
if ! "$build/bench/startup/startup_bench" "${editions[@]}" "$@" 2>"$work/programs.log"; then
  echo "== what the programs wrote (last lines)"
  tail -n 20 "$work/programs.log"
  exit 1
fi

[ "$only" = linux ] && exit 0
# ---- The size of the Windows release programs ----
# What a shop downloads, per architecture: the 64-bit wizard timed above and
# a 32-bit release build of it (WIN32_BUILD_DIR, default build/windows32).
win32=${WIN32_BUILD_DIR:-$root/build/windows32}
if command -v i686-w64-mingw32-g++-posix >/dev/null 2>&1; then
  cmake -S "$root" -B "$win32" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_PROFILE=sandbox -DTW_BUILD_TESTS=OFF \
    -DTW_BUILD_BENCH=OFF -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-i686.cmake" \
    >"$win32.configure.log" 2>&1 || { cat "$win32.configure.log"; exit 1; }
  cmake --build "$win32" -j2 --target QuaylineManagerSetup >"$win32.build.log" || { tail -20 "$win32.build.log"; exit 1; }
fi
programs=()
[ -f "$win/app/QuaylineManagerSetup.exe" ] && programs+=("x64=$win/app/QuaylineManagerSetup.exe")
[ -f "$win32/app/QuaylineManagerSetup.exe" ] && programs+=("x86=$win32/app/QuaylineManagerSetup.exe")
# Printed here, not judged: the benchmark measures, it does not gate.
[ ${#programs[@]} -eq 0 ] || bash "$root/scripts/check_release_size.sh" "${programs[@]}" || true
