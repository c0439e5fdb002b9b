#!/usr/bin/env bash
# The wizard's first page as a person meets it, either edition, under Xvfb
# against the sandbox:
# - its picture, a second after the window shows, is pixel for pixel the
#   reference picture (taken from a build that made every page before the
#   window showed, and found the same on repeated runs);
# - the very first input after the window shows is the sequence that ticks
#   both agreements and clicks "Proceed to Installation", sent at once: the
#   download starts (the window turns to its progress pages, and the sandbox
#   gets the package request).
# With WINE_PREFIX the wizard is the Windows program, run under Wine's X11
# driver in that prefix, with the form's Tahoma in it as Windows has it.
#   e2e_first_page.sh WIZARD SANDBOX SAMPLE_INSTALLER SOURCE_DIR OUTPUT_DIR REFERENCE_PNG [WINE_PREFIX]
set -uo pipefail
wizard=$1 sandbox=$2 installer=$3 source=$4 out=$5 reference=$6 prefix=${7:-}
source "$source/scripts/lib/drive_wizard.sh"
tw_require_tools Xvfb xdotool import compare || exit 1
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d "${TMPDIR:-/tmp}/tw-e2e-first.XXXXXX")
pid=
stop_wizard() {
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=
  # Under Wine the launcher's end leaves the program to the prefix's session.
  [ -z "$prefix" ] || WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true
}
cleanup() {
  stop_wizard
  tw_session_end "$work" "$out"
}
trap cleanup EXIT
tw_private_session "$work" "$work/temp"

# The package trickles, so the download is still under way when it is looked at.
tw_sandbox_start "$sandbox" "$work" --package "$installer" --fault drip --drip-seconds 120 || exit 1
tw_xvfb_start "$work" || exit 1

launch=("$wizard")
if [ -n "$prefix" ]; then
  run=$source/tests/wine/run.sh
  # Made here when new; Tahoma as a Windows system has it, and a temporary
  # folder of this run's own: Wine takes TEMP and TMP from the registry, where
  # an earlier run may have left a folder that is gone.
  "$run" "$prefix" cmd.exe /c exit 0 >/dev/null 2>&1 || { tw_log "the Wine prefix $prefix cannot be made"; exit 1; }
  temp_windows="Z:${TMPDIR//\//\\}"
  for variable in TEMP TMP; do
    "$run" "$prefix" reg add 'HKCU\Environment' /v "$variable" /d "$temp_windows" /f >/dev/null || exit 1
  done
  for font in /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf; do
    [ -f "$font" ] && cp "$font" "$prefix/drive_c/windows/Fonts/"
  done
  WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true
  WINEPREFIX=$prefix "$wineserver" -w 2>/dev/null || true
  launch=("$run" "$prefix" "$wizard")
fi

tw_log "the first picture"
"${launch[@]}" &
pid=$!
tw_expect_picture "$pid" "the first page" "$out/first-page.png" "$reference"
stop_wizard

tw_log "Proceed as the first input"
"${launch[@]}" &
pid=$!
# Polled closely: the clicks must come while the window is new.
window=
deadline=$((SECONDS + 60))
until window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1) && [ -n "$window" ]; do
  if ! kill -0 "$pid" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
    tw_fail "the wizard showed no window"
    tw_verdict
  fi
  sleep 0.01
done
timeout 10 xdotool mousemove --window "$window" "${TW_CLICK_LICENSE[@]}" click 1 \
  mousemove --window "$window" "${TW_CLICK_SERVICE_LEVEL[@]}" click 1 \
  mousemove --window "$window" "${TW_CLICK_PROCEED[@]}" click 1
# The install start pages' client height at 96 dpi, as designed.
start=352
if tw_wait_height_change "$window" "$pid" "$start" 60; then
  tw_log "the window turned to its progress pages (client height $TW_HEIGHT)"
else
  tw_fail "the window stayed on its start page (client height ${TW_HEIGHT:-gone})"
  tw_shot root "$out/not-started.png"
fi
tw_wait_until 30 grep -q '^sandbox: http POST /download/Tillwright_Setup.exe$' "$work/sandbox.log" ||
  tw_fail "the sandbox got no package request"
stop_wizard

tw_verdict "" "$work/sandbox.log"
