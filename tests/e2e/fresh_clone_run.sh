#!/usr/bin/env bash
# The README's run command as a new user meets it: in a fresh clone of the
# committed HEAD (whatever exists only in a working tree or an earlier build
# does not count), with no display, so that the run clicks itself through
# under Xvfb and ends with its verdict. Then the README's co-branding tool,
# from the folder that run built. The clone compiles through ccache with paths
# relative to itself, so it reuses what earlier builds of the same flags made.
#   fresh_clone_run.sh [REPOSITORY]   (default: the checkout holding this script)
set -uo pipefail
repo=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
source "$repo/scripts/lib/drive_wizard.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/tw-fresh-clone.XXXXXX")
clone=$work/clone
log=$work/run.log
finish() {
  if [ "$1" = 0 ]; then
    rm -rf "$work"
    tw_log "PASS: the run command works in a fresh clone"
  else
    tw_log "FAIL: $2 (the clone and its log stay in $work)"
    tail -n 60 "$log" >&2 2>/dev/null
  fi
  exit "$1"
}

head=$(git -C "$repo" rev-parse HEAD) || finish 1 "$repo is no git checkout"
git clone --quiet --no-checkout "$repo" "$clone" >"$log" 2>&1 || finish 1 "cannot clone $repo"
git -C "$clone" checkout --quiet --detach "$head" >>"$log" 2>&1 || finish 1 "cannot check out $head"
tw_log "running scripts/run.sh in a fresh clone of $head"

# As on a machine without a desktop; ccache's base is the clone itself.
(cd "$clone" && env -u DISPLAY -u WAYLAND_DISPLAY -u CCACHE_BASEDIR bash scripts/run.sh) >>"$log" 2>&1
code=$?
grep -q '^VERDICT: PASS' "$log" || finish 1 "the run gave no passing verdict"
[ "$code" = 0 ] || finish 1 "the run ended with exit code $code"

tool=$clone/build/sandbox/tools/cobrand/cobrand
usage=$("$tool" --help 2>>"$log")
code=$?
[ "$code" = 0 ] || finish 1 "cobrand --help ended with exit code $code"
[[ "$usage" == usage:* ]] || finish 1 "cobrand --help printed no usage: $usage"
finish 0
