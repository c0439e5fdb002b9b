#!/usr/bin/env bash
# End to end: the real wizard, under Xvfb, against the sandbox, clicked as a
# person would. Passes when the wizard ends with exit code 0, the sample
# application it installed has started, the package was fetched by POST and
# signed, no package file is left in the temporary folder, and the sandbox's
# collector received the successful download's analytics event although the
# installer is quick.
#   e2e_install.sh WIZARD SANDBOX SAMPLE_INSTALLER SOURCE_DIR OUTPUT_DIR
set -uo pipefail
wizard=$1 sandbox=$2 installer=$3 source=$4 out=$5
source "$source/scripts/lib/drive_wizard.sh"
tw_require_tools Xvfb xdotool import curl minisign || exit 1

rm -rf "$out"
mkdir -p "$out/shots"
work=$(mktemp -d "${TMPDIR:-/tmp}/tw-e2e.XXXXXX")
cleanup() {
  tw_kill_traced_apps
  # The logs stay with the screenshots for a failed run.
  tw_session_end "$work" "$out"
}
trap cleanup EXIT

# Blanks in both the temporary folder and the install folder, as users have them.
tw_private_session "$work" "$work/temp dir"
mkdir -p "$work/install root"
export MI_INSTALL_DIR="$work/install root/Tillwright for Quayline"
export MI_TRACE_FILE=$work/started.log
unset MI_INSTALLER_EXIT_CODE MI_INSTALLER_DELAY_MS

cp "$installer" "$work/Tillwright_Setup.exe"
minisign -S -s "$source/tools/sandbox/keys/sandbox.key" -m "$work/Tillwright_Setup.exe" \
  -x "$work/Tillwright_Setup.exe.minisig" </dev/null >/dev/null || { tw_log "cannot sign the package"; exit 1; }
tw_sandbox_start "$sandbox" "$work" --package "$work/Tillwright_Setup.exe" \
  --signature "$work/Tillwright_Setup.exe.minisig" --fault drip --drip-seconds 3 || exit 1
tw_xvfb_start "$work" || exit 1

tw_drive_install "$wizard" "$out/shots" 120
tw_expect_exit_zero
tw_traced 'installer started pid=[0-9]* /VERYSILENT$' || tw_fail "the package did not run as: installer /VERYSILENT"
tw_wait_until 10 tw_traced 'application started' || tw_fail "the sample application did not start"
[ -x "$MI_INSTALL_DIR/Quayline_Manager.exe" ] || tw_fail "nothing installed in $MI_INSTALL_DIR"
left=$(find "$TMPDIR" -mindepth 1 | wc -l)
[ "$left" = 0 ] || tw_fail "the temporary folder is not empty: $(ls -A "$TMPDIR")"
grep -q '^sandbox: http POST /download/Tillwright_Setup.exe$' "$work/sandbox.log" ||
  tw_fail "the package was not fetched by POST"
grep -q '^sandbox: http GET /download/Tillwright_Setup.exe.minisig$' "$work/sandbox.log" ||
  tw_fail "the signature was not fetched"
# Asked after the wizard has ended: what had not left by then never will.
hits=$(curl -fsS "$TW_SANDBOX_URL/_sandbox/hits") || tw_fail "cannot ask the sandbox for its hits"
grep -q 'el=User_downloaded_TW_success' <<<"$hits" ||
  tw_fail "the collector never received User_downloaded_TW_success; it received: ${hits:-nothing}"

tw_verdict "(screenshots in $out/shots)" "$work/sandbox.log"
