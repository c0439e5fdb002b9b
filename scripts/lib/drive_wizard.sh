# Shared by scripts/run.sh and the end-to-end test: the sandbox server, a
# private X display, and clicking the wizard through an installation as a
# person would. Source it; every function reports on stderr and returns
# non-zero on failure. Needs Xvfb, xdotool, ImageMagick's import, curl.

# Where the install page's controls are, in window coordinates: the bottom
# page control starts below the 145-pixel top page, and on it the licence box
# sits at 50,94, the service-level box at 50,114 (20 x 20 each) and
# "Proceed to Installation" at 157,161 (226 x 28). Clicks go to their centres.
TW_CLICK_LICENSE=(60 249)
TW_CLICK_SERVICE_LEVEL=(60 269)
TW_CLICK_PROCEED=(270 320)
# The agreement links beside the boxes (labels at 72,96 and 72,117).
TW_CLICK_LICENSE_LINK=(150 248)
TW_CLICK_SERVICE_LEVEL_LINK=(150 269)

tw_log() { echo "[$(date +%H:%M:%S)] $*" >&2; }

# tw_wait_until TIMEOUT_SECONDS COMMAND...: polls COMMAND every 0.1 s.
tw_wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}

tw_require_tools() {
  local missing=() tool
  for tool in "$@"; do command -v "$tool" >/dev/null 2>&1 || missing+=("$tool"); done
  if [ ${#missing[@]} -gt 0 ]; then
    tw_log "missing tools: ${missing[*]} (scripts/setup.sh installs them)"
    return 1
  fi
}

# tw_sandbox_start SANDBOX_EXE WORKDIR [sandbox options...]
# Starts the sandbox with its log in WORKDIR/sandbox.log; sets TW_SANDBOX_PID
# and TW_SANDBOX_URL (its HTTP base address) once it answers.
tw_sandbox_start() {
  local exe=$1 dir=$2
  shift 2
  "$exe" --log "$@" >"$dir/sandbox.out" 2>"$dir/sandbox.log" &
  TW_SANDBOX_PID=$!
  if ! tw_wait_until 30 grep -q '^sandbox: ' "$dir/sandbox.out"; then
    tw_log "the sandbox did not start:"
    cat "$dir/sandbox.log" >&2
    return 1
  fi
  if ! kill -0 "$TW_SANDBOX_PID" 2>/dev/null; then
    tw_log "the sandbox ended at once:"
    cat "$dir/sandbox.log" >&2
    return 1
  fi
  TW_SANDBOX_URL=$(sed -n 's/^sandbox: \(http:[^ ]*\).*/\1/p' "$dir/sandbox.out")
  tw_log "sandbox on $(sed 's/^sandbox: //' "$dir/sandbox.out")"
}

tw_sandbox_stop() {
  if [ -n "${TW_SANDBOX_PID:-}" ]; then
    kill "$TW_SANDBOX_PID" 2>/dev/null || true
    wait "$TW_SANDBOX_PID" 2>/dev/null || true
    TW_SANDBOX_PID=
  fi
}

# tw_xvfb_start WORKDIR: a private display; exports DISPLAY, sets TW_XVFB_PID.
tw_xvfb_start() {
  local dir=$1
  : >"$dir/display"
  # -displayfd lets the server pick a free display number and tell us.
  Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp -noreset 9>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  TW_XVFB_PID=$!
  if ! tw_wait_until 20 test -s "$dir/display"; then
    tw_log "Xvfb did not start:"
    cat "$dir/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$(tr -d '[:space:]' <"$dir/display")"
  tw_log "Xvfb on display $DISPLAY"
}

tw_xvfb_stop() {
  if [ -n "${TW_XVFB_PID:-}" ]; then
    kill "$TW_XVFB_PID" 2>/dev/null || true
    wait "$TW_XVFB_PID" 2>/dev/null || true
    TW_XVFB_PID=
  fi
}

# tw_private_session WORKDIR TEMP_DIR: keeps the wizard's outside world inside
# WORKDIR: its registry hive, its temporary folder (made here), the runtime
# folder of its window sockets, and Qt on the X display, never Wayland.
tw_private_session() {
  mkdir -p "$2"
  export MI_REGISTRY_FILE=$1/registry.reg
  export TMPDIR=$2
  export XDG_RUNTIME_DIR=$1
  unset WAYLAND_DISPLAY
  export QT_QPA_PLATFORM=xcb
}

# tw_session_end WORKDIR OUTPUT_DIR: what a test's exit trap does last, after
# ending its own programs: the sandbox and the display stopped, the logs kept
# with the output for a failed run, the working folder removed.
tw_session_end() {
  tw_sandbox_stop
  tw_xvfb_stop
  cp "$1"/*.log "$2/" 2>/dev/null || true
  rm -rf "$1"
}

tw_process_gone() { ! kill -0 "$1" 2>/dev/null; }

# tw_find_window PID: the visible top-level window of that process, if any.
tw_find_window() {
  xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -n 1
}

# tw_wait_window PID TIMEOUT: sets TW_WINDOW once the process shows a window.
tw_wait_window() {
  local pid=$1 timeout=$2 deadline=$((SECONDS + $2))
  TW_WINDOW=
  while [ -z "$TW_WINDOW" ]; do
    if ! kill -0 "$pid" 2>/dev/null; then
      tw_log "process $pid ended before it showed a window"
      return 1
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      tw_log "no window of process $pid after $timeout s"
      return 1
    fi
    sleep 0.2
    TW_WINDOW=$(tw_find_window "$pid")
  done
  # Let the first paint happen before anyone looks.
  sleep 0.5
}

# tw_find_other_window PID WINDOW: a visible top-level window of that process
# other than WINDOW (a dialog it opened), if any.
tw_find_other_window() {
  xdotool search --onlyvisible --pid "$1" 2>/dev/null | grep -vx -- "$2" | head -n 1
}

# tw_wait_other_window PID WINDOW TIMEOUT: sets TW_OTHER_WINDOW once the
# process shows a second window.
tw_wait_other_window() {
  local pid=$1 except=$2 deadline=$((SECONDS + $3))
  TW_OTHER_WINDOW=
  until TW_OTHER_WINDOW=$(tw_find_other_window "$pid" "$except") && [ -n "$TW_OTHER_WINDOW" ]; do
    kill -0 "$pid" 2>/dev/null || return 1
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}

# tw_window_names WINDOW: the title the X server holds for the window, as
# "WM_NAME|_NET_WM_NAME" (the legacy and the UTF-8 property; both must agree).
tw_window_names() {
  local legacy utf8
  legacy=$(timeout 10 xdotool getwindowname "$1" 2>/dev/null)
  utf8=$(timeout 10 xprop -id "$1" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p')
  echo "$legacy|$utf8"
}

# tw_window_height WINDOW: its client height, or nothing once it is gone.
tw_window_height() {
  timeout 10 xdotool getwindowgeometry --shell "$1" 2>/dev/null | sed -n 's/^HEIGHT=//p'
}

# tw_shot WINDOW FILE: a picture of the window alone ("root": the whole screen).
# Time-limited: import waits for ever on a window that vanishes under it.
tw_shot() {
  if timeout 15 import -window "$1" "$2" 2>/dev/null; then
    tw_log "screenshot $2"
  else
    rm -f "$2"
    tw_log "could not take the screenshot $2"
  fi
}

# tw_expect_picture PID WHAT SHOT REFERENCE: once PID's window has shown and
# settled, its screenshot SHOT is pixel for pixel REFERENCE; a difference
# leaves SHOT with "-diff" beside it.
tw_expect_picture() {
  local pid=$1 what=$2 shot=$3 reference=$4 differing
  if ! tw_wait_window "$pid" 60; then
    tw_fail "$what showed no window"
    return
  fi
  # Whatever comes after the first paint has come by now.
  sleep 1
  tw_shot "$TW_WINDOW" "$shot"
  if [ ! -f "$shot" ]; then
    tw_fail "no picture of $what"
    return
  fi
  differing=$(compare -metric AE "$reference" "$shot" "${shot%.png}-diff.png" 2>&1)
  [ "$differing" = 0 ] || tw_fail "$what differs from $reference in $differing pixels (see ${shot%.png}-diff.png)"
}

tw_click() {
  timeout 10 xdotool mousemove --window "$1" "$2" "$3" click 1
  sleep 0.3
}

# tw_traced PATTERN: the trace file ($MI_TRACE_FILE) has a line matching PATTERN.
tw_traced() { grep -q -- "$1" "${MI_TRACE_FILE:-/nonexistent}" 2>/dev/null; }

# tw_kill_traced_apps: ends the sample applications the trace says were
# started; they outlive the wizard that started them.
tw_kill_traced_apps() {
  local pid
  for pid in $(sed -n 's/.* application started pid=\([0-9]*\).*/\1/p' "${MI_TRACE_FILE:-/nonexistent}" 2>/dev/null); do
    kill "$pid" 2>/dev/null && tw_wait_until 5 tw_process_gone "$pid" || true
  done
}

# tw_wait_height_change WINDOW PID FROM TIMEOUT: waits until the window's
# height differs from FROM (the wizard resizes itself for every state); sets
# TW_HEIGHT. Fails when the process ended or time ran out.
tw_wait_height_change() {
  local window=$1 pid=$2 from=$3 deadline=$((SECONDS + $4))
  while :; do
    TW_HEIGHT=$(tw_window_height "$window")
    [ -n "$TW_HEIGHT" ] && [ "$TW_HEIGHT" != "$from" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}

# tw_wait_exit PID TIMEOUT: sets TW_EXIT_CODE to the process's exit code; the
# process must be a child of this shell.
tw_wait_exit() {
  local pid=$1 deadline=$((SECONDS + $2))
  while kill -0 "$pid" 2>/dev/null; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      tw_log "process $pid still running after $2 s; ending it"
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null
      TW_EXIT_CODE=timeout
      return 1
    fi
    sleep 0.2
  done
  wait "$pid"
  TW_EXIT_CODE=$?
}

# A driven run's checks: tw_fail records a failure and lets the run go on, so
# one run reports all it found; tw_verdict ends the script on them.
TW_FAILURES=0
tw_fail() {
  tw_log "FAIL: $*"
  TW_FAILURES=$((TW_FAILURES + 1))
}
# The wizard's exit code, as tw_wait_exit or tw_drive_install left it, is 0.
tw_expect_exit_zero() {
  [ "$TW_EXIT_CODE" = 0 ] || tw_fail "the wizard's exit code is $TW_EXIT_CODE, not 0"
}
# tw_verdict [PASS_NOTE [SANDBOX_LOG]]: exits 0 with a PASS line when no check
# failed; else shows the sandbox's requests, when given, and exits 1.
tw_verdict() {
  if [ "$TW_FAILURES" = 0 ]; then
    tw_log "PASS${1:+ $1}"
    exit 0
  fi
  if [ -n "${2:-}" ]; then
    tw_log "sandbox requests:"
    cat "$2" >&2
  fi
  exit 1
}

# tw_drive_install WIZARD SHOTS_DIR TIMEOUT: starts the wizard in install mode
# on $DISPLAY, screenshots its start page, ticks both agreements, proceeds,
# screenshots the download and the installation, and waits for its end. Sets
# TW_EXIT_CODE. The download shows as the window's change of size, the
# installation as the sample installer's line in $MI_TRACE_FILE. Screenshot
# names start with $TW_SHOT_PREFIX.
tw_drive_install() {
  local wizard=$1 shots=$2 timeout=$3 prefix=${TW_SHOT_PREFIX:-}
  "$wizard" &
  local pid=$!
  TW_WIZARD_PID=$pid
  tw_wait_window "$pid" 60 || { tw_wait_exit "$pid" 5; return 1; }
  local window=$TW_WINDOW start
  start=$(tw_window_height "$window")
  tw_log "wizard window $window, client height $start"
  tw_shot "$window" "$shots/${prefix}install-start.png"

  tw_click "$window" "${TW_CLICK_LICENSE[@]}"
  tw_click "$window" "${TW_CLICK_SERVICE_LEVEL[@]}"
  tw_click "$window" "${TW_CLICK_PROCEED[@]}"

  if tw_wait_height_change "$window" "$pid" "$start" 30; then
    tw_log "downloading (client height $TW_HEIGHT)"
    # Long enough for the first banner and some of the gauge.
    sleep 1.5
    tw_process_gone "$pid" || tw_shot "$window" "$shots/${prefix}downloading.png"
    if tw_wait_until "$timeout" tw_installing_or_gone "$pid" && ! tw_process_gone "$pid"; then
      tw_log "installing"
      sleep 0.5
      tw_process_gone "$pid" || tw_shot "$window" "$shots/${prefix}installing.png"
    fi
  else
    tw_log "the wizard did not leave its start page"
    tw_shot root "$shots/${prefix}stuck.png"
  fi
  if ! tw_wait_until "$timeout" tw_process_gone "$pid"; then
    # Whatever holds it up (a warning box, a stuck page) is on the screen.
    tw_shot root "$shots/${prefix}timeout.png"
  fi
  tw_wait_exit "$pid" 1
}

tw_installing_or_gone() { tw_traced 'installer started' || tw_process_gone "$1"; }
