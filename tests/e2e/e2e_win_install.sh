#!/usr/bin/env bash
# End to end, the Windows edition: the real QuaylineManagerSetup.exe under
# Wine's X11 driver on Xvfb, against the sandbox, clicked as a person would.
# MODE install (the default): passes when the wizard ends with exit code 0,
# the Windows sample installer ran silently from the package it fetched by
# POST, the sample application it installed has started, and no package file
# is left in the temporary folder. MODE cancel: the download is cancelled from
# its gauge page and the question answered Yes; passes when the wizard ends
# with exit code 0, nothing was installed and no file is left. MODE update:
# the sample application runs first, and the wizard started with
# "/update URL VERSION HWND" and its Update button clicked; passes when
# message 1221 reached the application and the installation completed. MODE
# fail: the package's address answers 404; passes when the retry window ends
# in a warning, the wizard is back on its start page with both agreements
# still accepted (a second Proceed downloads at once, with no hint), and that
# second try, the address mended, installs with exit code 0. MODE cut: as
# fail, with a package body that the server cuts off halfway through its
# announced length; the download must end in the warning as well, without
# the signature of the cut file ever being fetched and within the attempts
# that the retry window allows. MODE reset: the same with the connection reset
# halfway through the body. MODE stall: the same with a server that goes
# silent halfway through the body, past the receive time-out (40 s), and then
# again until the retry window's end stops the attempt under way. MODE
# untrusted: the update form is given a package address on the sandbox's
# https port, whose certificate comes from an authority the prefix does not
# trust; passes when the download ends in the warning, no request ever
# reached the https server (the handshake fails first), the signature was
# never fetched and nothing is left in the temporary folder. With MARKER_DLL,
# the install runs a copy of the wizard from a folder, and in a current
# folder, that both hold that DLL under the names of the system DLLs the
# wizard binds late; it passes only when none of them was loaded.
#   e2e_win_install.sh WIZARD_EXE SANDBOX SAMPLE_INSTALLER_EXE SOURCE_DIR OUTPUT_DIR WINE_PREFIX [MODE [MARKER_DLL]]
set -uo pipefail
wizard=$1 sandbox=$2 installer=$3 source=$4 out=$5 prefix=$6 mode=${7:-install} marker=${8:-}
# The gauge page's Cancel button (392,243, 124 x 27), at its centre.
click_cancel=(454 256)
source "$source/scripts/lib/drive_wizard.sh"
tw_require_tools Xvfb xdotool import minisign || exit 1
if [ ! -x "$sandbox" ]; then
  tw_log "no sandbox at $sandbox: it is a Linux program; build it first (cmake --build build/test --target sandbox)"
  exit 1
fi
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
run=$source/tests/wine/run.sh

rm -rf "$out"
mkdir -p "$out/shots"
work=$(mktemp -d "${TMPDIR:-/tmp}/tw-e2e-win.XXXXXX")
cleanup() {
  # The sample application outlives the wizard; ending the prefix's session ends it.
  WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true
  tw_sandbox_stop
  tw_xvfb_stop
  cp "$work"/*.log "$out/" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A Unix path as the Windows programs see it, through Wine's Z: drive.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# Blanks in both the temporary folder and the install folder, as users have them.
mkdir -p "$work/temp dir" "$work/install root"
install_dir="$work/install root/Tillwright for Quayline"
export MI_INSTALL_DIR=$(windows_path "$install_dir")
export MI_TRACE_FILE=$work/started.log
trace_windows=$(windows_path "$MI_TRACE_FILE")
unset MI_INSTALLER_EXIT_CODE MI_INSTALLER_DELAY_MS MI_REGISTRY_FILE

cp "$installer" "$work/Tillwright_Setup.exe"
minisign -S -s "$source/tools/sandbox/keys/sandbox.key" -m "$work/Tillwright_Setup.exe" \
  -x "$work/Tillwright_Setup.exe.minisig" </dev/null >/dev/null || { tw_log "cannot sign the package"; exit 1; }
# A cancelled download must still be running when the question is answered.
fault=(--fault drip --drip-seconds 3)
[ "$mode" = cancel ] && fault=(--fault drip --drip-seconds 120)
[ "$mode" = fail ] && fault=(--fault 404)
[ "$mode" = cut ] && fault=(--fault truncate)
[ "$mode" = reset ] && fault=(--fault reset)
[ "$mode" = stall ] && fault=(--fault stall)
tw_sandbox_start "$sandbox" "$work" --package "$work/Tillwright_Setup.exe" \
  --signature "$work/Tillwright_Setup.exe.minisig" "${fault[@]}" || exit 1
tw_xvfb_start "$work" || exit 1

# Wine's X11 driver (the prefix must not be one set to the null driver), the
# form's Tahoma in the prefix as a Windows system has it, and the temporary
# folder that GetTempPath reports: Wine takes TEMP and TMP from the registry.
"$run" "$prefix" reg add 'HKCU\Environment' /v TEMP /d "$(windows_path "$work/temp dir")" /f >/dev/null || exit 1
"$run" "$prefix" reg add 'HKCU\Environment' /v TMP /d "$(windows_path "$work/temp dir")" /f >/dev/null || exit 1
for font in /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf; do
  [ -f "$font" ] && cp "$font" "$prefix/drive_c/windows/Fonts/"
done
# The session that read the old environment would hand it on.
WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true
WINEPREFIX=$prefix "$wineserver" -w 2>/dev/null || true

# Planted DLLs: a setup in Downloads lies beside whatever else landed there.
# Wine takes its own built-in DLL for a name it implements before any file of
# that name; told to prefer files for the planted names, it searches as
# Windows does, so a wizard that searched its own folder would take them.
# version.dll is left out here: Wine's own advapi32 imports it when the
# process starts, before any code of ours (Windows' advapi32, a KnownDLL,
# takes what it needs from System32); win32_dll_search_tests covers it.
current=$work
overrides=
if [ -n "$marker" ]; then
  mkdir -p "$work/downloads" "$work/current" "$work/markers"
  cp "$wizard" "$work/downloads/"
  wizard=$work/downloads/$(basename "$wizard")
  late_bound="msimg32 uxtheme wininet ws2_32 xmllite"
  for dll in $late_bound; do
    cp "$marker" "$work/downloads/$dll.dll"
    cp "$marker" "$work/current/$dll.dll"
  done
  current=$work/current
  overrides="$(echo $late_bound | tr ' ' ',')=n,b"
  export TW_MARKER_DIR=$(windows_path "$work/markers")
fi

# The trace file's name reaches the Windows programs as a Windows path; the
# checks below read it as a Unix one.
launcher=$work/wizard.sh
printf '#!/bin/sh\ncd %q || exit 1\nWINEDLLOVERRIDES=%q MI_TRACE_FILE=%q exec %q %q %q "$@"\n' "$current" "$overrides" \
  "$trace_windows" "$run" "$prefix" "$wizard" >"$launcher"
chmod +x "$launcher"

expect_temp_empty() {
  local left
  left=$(find "$work/temp dir" -mindepth 1 | wc -l)
  [ "$left" = 0 ] || tw_fail "the temporary folder is not empty: $(ls -A "$work/temp dir")"
}
# expect_clean_end SECONDS MODE: the wizard ends within SECONDS (else a
# screenshot of the screen is kept) and with exit code 0.
expect_clean_end() {
  tw_wait_until "$1" tw_process_gone "$pid" || tw_shot root "$out/shots/$2-timeout.png"
  tw_wait_exit "$pid" 1
  tw_expect_exit_zero
}
# Starts the wizard, accepts both agreements and proceeds, as a person would;
# sets pid, window and start (the start page's height). Fails when no window shows.
start_and_proceed() {
  "$launcher" &
  pid=$!
  tw_wait_window "$pid" 60 || return 1
  window=$TW_WINDOW
  start=$(tw_window_height "$window")
  tw_click "$window" "${TW_CLICK_LICENSE[@]}"
  tw_click "$window" "${TW_CLICK_SERVICE_LEVEL[@]}"
  tw_click "$window" "${TW_CLICK_PROCEED[@]}"
  return 0
}
if [ "$mode" = update ]; then
  # The running application: the sample application from the installer's own payload.
  "$run" "$prefix" "$installer" /VERYSILENT >/dev/null 2>&1 || tw_fail "cannot install the running application"
  app_launcher=$work/app.sh
  printf '#!/bin/sh\nMI_TRACE_FILE=%q exec %q %q %q\n' "$trace_windows" "$run" "$prefix" \
    "$install_dir/Quayline_Manager.exe" >"$app_launcher"
  chmod +x "$app_launcher"
  "$app_launcher" &
  tw_wait_until 60 tw_traced 'application window .*hwnd=' || tw_fail "the running application showed no window"
  hwnd=$(sed -n 's/.*application window .*hwnd=\([0-9]*\).*/\1/p' "$MI_TRACE_FILE" | head -n 1)
  : >"$MI_TRACE_FILE"
  rm -rf "$install_dir"
  printf '#!/bin/sh\nMI_TRACE_FILE=%q exec %q %q %q /update %q 2.5.1 %q\n' "$trace_windows" "$run" "$prefix" \
    "$wizard" "$TW_SANDBOX_URL/download/Tillwright_Setup.exe" "$hwnd" >"$launcher"
  "$launcher" &
  pid=$!
  if tw_wait_window "$pid" 60; then
    window=$TW_WINDOW
    height=$(tw_window_height "$window")
    tw_shot "$window" "$out/shots/update-start.png"
    # The Update button (28 high) stands 18 pixels above the window's bottom.
    tw_click "$window" 270 $((height - 32))
    tw_wait_until 20 tw_traced 'application close-requested' || tw_fail "message 1221 did not reach the application"
    tw_wait_until 120 tw_traced 'installer started' && ! tw_process_gone "$pid" &&
      tw_shot "$window" "$out/shots/update-installing.png"
  else
    tw_fail "the wizard showed no window"
  fi
  expect_clean_end 120 update
  tw_traced 'installer started pid=[0-9]* /VERYSILENT$' || tw_fail "the package did not run as: installer /VERYSILENT"
  tw_wait_until 20 tw_traced 'application started' || tw_fail "the updated application did not start"
  expect_temp_empty
elif [[ "$mode" =~ ^(fail|cut|reset|stall)$ ]]; then
  if start_and_proceed; then
    tw_wait_height_change "$window" "$pid" "$start" 30 || tw_fail "the download did not start"
    # The retry window is 30 seconds, opened by the first failure (a stall's
    # after its 40 s time-out); the warning follows it.
    if tw_wait_other_window "$pid" "$window" 150; then
      tw_shot root "$out/shots/fail-warning.png"
      others=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vx -- "$window")
      [ "$(printf '%s\n' "$others" | grep -c .)" = 1 ] || tw_fail "besides the warning, stray windows are on screen: $others"
      # A person reads the box before answering it.
      sleep 2
      timeout 10 xdotool key --window "$TW_OTHER_WINDOW" Return
      back_at_start() { [ "$(tw_window_height "$window")" = "$start" ]; }
      tw_wait_until 20 back_at_start || tw_fail "the wizard is not back on its start page"
      # Not at once: a wizard that lost its activation or its input with the
      # box shows only once the next click finds it dead.
      sleep 2
      only_wizard() { [ -z "$(tw_find_other_window "$pid" "$window")" ]; }
      tw_wait_until 20 only_wizard || tw_fail "a window stayed beside the wizard: $(tw_find_other_window "$pid" "$window")"
      tw_shot "$window" "$out/shots/fail-back-to-start.png"
      brightest=$(convert "$out/shots/fail-back-to-start.png" -format '%[fx:maxima]' info: 2>/dev/null)
      [ -n "$brightest" ] && [ "$brightest" != 0 ] || tw_fail "the wizard was not painted again after the warning"
      # What the failed download asked for, before the second try adds its own.
      failed_posts=$(grep -c '^sandbox: http POST /download/Tillwright_Setup.exe$' "$work/sandbox.log")
      failed_signatures=$(grep -c '^sandbox: http GET /download/Tillwright_Setup.exe.minisig$' "$work/sandbox.log")
      curl -fsS "$TW_SANDBOX_URL/_sandbox/fault?mode=none" >/dev/null || tw_fail "cannot mend the sandbox's package"
      tw_click "$window" "${TW_CLICK_PROCEED[@]}"
      tw_wait_height_change "$window" "$pid" "$start" 30 ||
        tw_fail "a second Proceed did not download: the agreements were not kept"
    else
      tw_fail "no warning after the retry window"
    fi
  else
    tw_fail "the wizard showed no window"
  fi
  expect_clean_end 120 "$mode"
  # A cut file taken for a whole one would have its signature fetched and
  # fail that check instead of the download.
  [ "${failed_signatures:-0}" = 0 ] || tw_fail "the failed download fetched the signature $failed_signatures times"
  # The pauses between attempts (0.5 s doubling to 4 s) allow about eleven in
  # the 30 seconds; many more means attempts without the pauses.
  [ "${failed_posts:-0}" -le 15 ] || tw_fail "the failed download made $failed_posts attempts"
  [ "$(grep -c '^sandbox: http POST /download/Tillwright_Setup.exe$' "$work/sandbox.log")" -ge 2 ] ||
    tw_fail "the package was not asked for again after the warning"
  tw_wait_until 20 tw_traced 'application started' || tw_fail "the sample application did not start after the second try"
  expect_temp_empty
elif [ "$mode" = untrusted ]; then
  # The address comes from the command line, as the application hands it over
  # for an update; no window of an application waits for the close message.
  tls_url=$(sed -n 's/.*\(https:[^ ]*\).*/\1/p' "$work/sandbox.out" | head -n 1)
  [ -n "$tls_url" ] || tw_fail "the sandbox serves no https: $(cat "$work/sandbox.out")"
  printf '#!/bin/sh\nMI_TRACE_FILE=%q exec %q %q %q /update %q 2.5.1 0\n' "$trace_windows" "$run" "$prefix" \
    "$wizard" "${tls_url%/}/download/Tillwright_Setup.exe" >"$launcher"
  "$launcher" &
  pid=$!
  if tw_wait_window "$pid" 60; then
    window=$TW_WINDOW
    height=$(tw_window_height "$window")
    tw_click "$window" 270 $((height - 32))
    # Every attempt fails at once; the warning follows the 30-second retry window.
    if tw_wait_other_window "$pid" "$window" 90; then
      tw_shot root "$out/shots/untrusted-warning.png"
      sleep 1
      timeout 10 xdotool key --window "$TW_OTHER_WINDOW" Return
      only_wizard() { [ -z "$(tw_find_other_window "$pid" "$window")" ]; }
      tw_wait_until 20 only_wizard || tw_fail "the warning did not go: $(tw_find_other_window "$pid" "$window")"
      ! tw_process_gone "$pid" || tw_fail "the wizard ended instead of going back to its update page"
    else
      tw_fail "no warning after the retry window"
    fi
  else
    tw_fail "the wizard showed no window"
  fi
  # A handshake taken for a connection would have sent the request.
  reached=$(grep -c '^sandbox: https ' "$work/sandbox.log")
  [ "$reached" = 0 ] || tw_fail "requests reached the https server: $(grep '^sandbox: https ' "$work/sandbox.log")"
  ! grep -q 'Tillwright_Setup.exe.minisig' "$work/sandbox.log" || tw_fail "the signature was fetched"
  expect_temp_empty
elif [ "$mode" = cancel ]; then
  if start_and_proceed; then
    if tw_wait_height_change "$window" "$pid" "$start" 30 && tw_wait_until 30 grep -q '^sandbox: http POST /download/' "$work/sandbox.log"; then
      tw_shot "$window" "$out/shots/cancel-downloading.png"
      tw_click "$window" "${click_cancel[@]}"
      if tw_wait_other_window "$pid" "$window" 20; then
        tw_shot root "$out/shots/cancel-question.png"
        # Y is the question box's key for its Yes button.
        timeout 10 xdotool key --window "$TW_OTHER_WINDOW" y
      else
        tw_fail "no question after Cancel"
      fi
    else
      tw_fail "the download did not start"
    fi
  else
    tw_fail "the wizard showed no window"
  fi
  expect_clean_end 60 cancel
  ! tw_traced 'installer started' || tw_fail "the installer ran after a confirmed cancel"
  [ ! -e "$install_dir" ] || tw_fail "something was installed in $install_dir"
  expect_temp_empty
else
  tw_drive_install "$launcher" "$out/shots" 120
  tw_expect_exit_zero
  tw_traced 'installer started pid=[0-9]* /VERYSILENT$' || tw_fail "the package did not run as: installer /VERYSILENT"
  tw_wait_until 20 tw_traced 'application started' || tw_fail "the sample application did not start"
  [ -f "$install_dir/Quayline_Manager.exe" ] || tw_fail "nothing installed in $install_dir"
  expect_temp_empty
  grep -q '^sandbox: http POST /download/Tillwright_Setup.exe$' "$work/sandbox.log" ||
    tw_fail "the package was not fetched by POST"
  grep -q '^sandbox: http GET /download/Tillwright_Setup.exe.minisig$' "$work/sandbox.log" ||
    tw_fail "the signature was not fetched"
  if [ -n "$marker" ]; then
    loaded=$(ls "$work/markers")
    [ -z "$loaded" ] || tw_fail "planted DLLs were loaded: $loaded"
  fi
fi
tw_shot root "$out/shots/$mode-finished.png"

tw_verdict "(screenshots in $out/shots)" "$work/sandbox.log"
