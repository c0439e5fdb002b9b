#!/usr/bin/env bash
# The Linux floor of the start-up benchmark shows what the wizard shows first:
# its window, a second after it appears, is pixel for pixel the reference
# picture of the wizard's first page. A floor that drew less would make the
# benchmark's ratio look better than the wizard is.
#   floor_picture.sh FLOOR SOURCE_DIR OUTPUT_DIR REFERENCE_PNG
set -uo pipefail
floor=$1 source=$2 out=$3 reference=$4
source "$source/scripts/lib/drive_wizard.sh"
tw_require_tools Xvfb xdotool import compare || exit 1

rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d "${TMPDIR:-/tmp}/tw-floor-picture.XXXXXX")
pid=
cleanup() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  tw_xvfb_stop
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$work
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
tw_xvfb_start "$work" || exit 1

"$floor" 534 352 &
pid=$!
tw_expect_picture "$pid" "the floor" "$out/floor.png" "$reference"
tw_verdict
