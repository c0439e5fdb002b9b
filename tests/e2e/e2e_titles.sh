#!/usr/bin/env bash
# The titles as the window system shows them, read from the X server under
# Xvfb: the wizard's in both modes, the two agreement viewers' and the
# credentials question's, each exactly its own text with nothing appended by
# the toolkit. The sandbox asks for credentials for the package.
#   e2e_titles.sh WIZARD SANDBOX SAMPLE_INSTALLER SOURCE_DIR OUTPUT_DIR
set -uo pipefail
wizard=$1 sandbox=$2 installer=$3 source=$4 out=$5
source "$source/scripts/lib/drive_wizard.sh"
tw_require_tools Xvfb xdotool xprop import curl || exit 1

rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d "${TMPDIR:-/tmp}/tw-e2e-titles.XXXXXX")
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  tw_session_end "$work" "$out"
}
trap cleanup EXIT
tw_private_session "$work" "$work/temp"

tw_sandbox_start "$sandbox" "$work" --package "$installer" --fault auth || exit 1
tw_xvfb_start "$work" || exit 1

# expect_title WINDOW TITLE WHAT
expect_title() {
  local names
  names=$(tw_window_names "$1")
  [ "$names" = "$2|$2" ] || tw_fail "$3: the X server shows \"$names\" (WM_NAME|_NET_WM_NAME), not \"$2\""
}

# The viewer opened by a link, its title, then closed with its OK button
# (75 x 31, 5 pixels in from the right and the bottom).
check_viewer() {
  local pid=$1 main=$2 title=$3 width height
  shift 3
  tw_click "$main" "$@"
  if ! tw_wait_other_window "$pid" "$main" 30; then
    tw_fail "no \"$title\" window opened"
    return
  fi
  expect_title "$TW_OTHER_WINDOW" "$title" "the agreement viewer"
  eval "$(timeout 10 xdotool getwindowgeometry --shell "$TW_OTHER_WINDOW" | grep -E '^(WIDTH|HEIGHT)=')"
  tw_click "$TW_OTHER_WINDOW" $((WIDTH - 42)) $((HEIGHT - 21))
  tw_wait_until 20 sh -c "! xdotool search --onlyvisible --pid $pid 2>/dev/null | grep -qvx -- $main" ||
    tw_fail "the \"$title\" window did not close"
}

tw_log "install mode"
"$wizard" &
pid=$!
pids+=("$pid")
if tw_wait_window "$pid" 60; then
  main=$TW_WINDOW
  expect_title "$main" "Tillwright for Quayline Installation" "the wizard in install mode"
  check_viewer "$pid" "$main" "License Agreement" "${TW_CLICK_LICENSE_LINK[@]}"
  check_viewer "$pid" "$main" "Service Level Agreement" "${TW_CLICK_SERVICE_LEVEL_LINK[@]}"
  # The package needs credentials: the question comes up during the download.
  tw_click "$main" "${TW_CLICK_LICENSE[@]}"
  tw_click "$main" "${TW_CLICK_SERVICE_LEVEL[@]}"
  tw_click "$main" "${TW_CLICK_PROCEED[@]}"
  if tw_wait_other_window "$pid" "$main" 60; then
    expect_title "$TW_OTHER_WINDOW" "Authentication Required" "the credentials question"
    tw_shot "$TW_OTHER_WINDOW" "$out/credentials.png"
  else
    tw_fail "no credentials question came up"
    tw_shot root "$out/no-credentials.png"
  fi
  # The wizard's own title stays as it was.
  expect_title "$main" "Tillwright for Quayline Installation" "the wizard after the question came up"
else
  tw_fail "the wizard showed no window in install mode"
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

tw_log "update mode"
"$wizard" /update "$TW_SANDBOX_URL/download/Tillwright_Setup.exe" 2.5.1 0 &
pid=$!
pids+=("$pid")
if tw_wait_window "$pid" 60; then
  expect_title "$TW_WINDOW" "Update - Tillwright for Quayline" "the wizard in update mode"
else
  tw_fail "the wizard showed no window in update mode"
fi

tw_verdict
