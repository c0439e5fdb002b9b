#!/bin/sh
# CTest's emulator for the cross-built tests: runs a Windows program under
# wine64 in the given prefix. The first start in a new prefix builds it, which
# takes half a minute, so every test of a build tree shares one prefix, made
# once under a lock while the others wait.
#   run.sh PREFIX PROGRAM [ARGUMENTS...]
set -eu
. "$(dirname "$0")/../../scripts/lib/arguments.sh"
tw_need_arguments 2 $# "PREFIX PROGRAM [ARGUMENTS...]"
prefix=$1
shift

wine=$(command -v wine64 || true)
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
wineserver=$(command -v wineserver || true)
[ -n "$wineserver" ] || wineserver=/usr/lib/wine/wineserver
if [ ! -x "$wine" ] || [ ! -x "$wineserver" ]; then
  echo "$0: wine64 or wineserver not found (Debian packages wine and wine64)" >&2
  exit 2
fi

export WINEPREFIX=$prefix
export WINELOADER=$wine
export WINEDEBUG=-all
# Mono and Gecko are not installed: the prefix would offer to download them,
# and no test needs .NET or the HTML engine. A caller's own overrides follow
# (Wine reads them from the environment it starts with, not from a parent's
# Windows environment).
export WINEDLLOVERRIDES="mscoree,mshtml=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"

mkdir -p "$(dirname "$prefix")"
(
  flock 9
  if [ ! -f "$prefix/.ready" ]; then
    rm -rf "$prefix"
    if ! "$wine" wineboot --init >"$prefix.log" 2>&1 9>&-; then
      echo "$0: making the Wine prefix $prefix failed:" >&2
      cat "$prefix.log" >&2
      exit 1
    fi
    touch "$prefix/.ready"
  fi
  # The first program of a new server session starts the prefix's services,
  # which inherit its output and hold it open until they end, and CTest waits
  # for that. So the session starts here, apart from the test's output, and
  # outlives the gaps between tests; the wine server refuses a second session
  # of a prefix (exit code 2).
  if "$wineserver" -p15 </dev/null >/dev/null 2>&1 9>&-; then
    "$wine" cmd.exe /c exit 0 </dev/null >/dev/null 2>&1 9>&- || true
  fi
) 9>"$prefix.lock"

exec "$wine" "$@"
