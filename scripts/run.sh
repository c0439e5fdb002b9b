#!/usr/bin/env bash
# The wizard's whole job against the loopback sandbox: builds the sandbox
# profile, starts the sandbox server, and runs the wizard through an
# installation. On your display when there is one; otherwise under Xvfb,
# clicked through with xdotool, with a screenshot of each state in out/screens/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source scripts/lib/drive_wizard.sh

bash scripts/setup.sh
source scripts/lib/ccache.sh

build=build/sandbox
tw_log "building the sandbox profile in $build"
# A fresh clone has no build folder yet, and the configure log goes beside it.
mkdir -p build
cmake -S . -B "$build" -G Ninja -DTW_PROFILE=sandbox -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTW_BUILD_TESTS=OFF -DTW_BUILD_BENCH=OFF >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log"; exit 1; }
# cobrand too: the README sends resellers to it in this folder.
cmake --build "$build" -j"$(nproc)" --target QuaylineManagerSetup sandbox sample_installer sample_app cobrand

wizard=$root/$build/app/QuaylineManagerSetup
sandbox=$root/$build/tools/sandbox/sandbox
installer=$root/$build/tools/sample_installer/sample_installer

# Everything the run writes lives here: the hive, the install folder, the
# trace of the started application, the wizard's temporary folder.
work=$(mktemp -d "${TMPDIR:-/tmp}/tillwright-run.XXXXXX")
mkdir -p "$work/temp" "$work/Corvane apps"
export MI_REGISTRY_FILE=$work/registry.reg
export MI_INSTALL_DIR="$work/Corvane apps/Tillwright for Quayline"
export MI_TRACE_FILE=$work/started.log
export TMPDIR=$work/temp
# The demo's installer takes a moment, so the "Installing" page can be seen.
export MI_INSTALLER_DELAY_MS=1500

cleanup() {
  tw_kill_traced_apps
  tw_sandbox_stop
  tw_xvfb_stop
}
trap cleanup EXIT

# The package as the server offers it, signed with the sandbox's test key.
cp "$installer" "$work/Tillwright_Setup.exe"
sandbox_args=(--package "$work/Tillwright_Setup.exe" --fault drip --drip-seconds 6)
if [ -f tools/sandbox/keys/sandbox.key ]; then
  minisign -S -s tools/sandbox/keys/sandbox.key -m "$work/Tillwright_Setup.exe" -x "$work/Tillwright_Setup.exe.minisig" \
    -t "Tillwright_Setup.exe for the sandbox" </dev/null >/dev/null
  sandbox_args+=(--signature "$work/Tillwright_Setup.exe.minisig")
  tw_log "package signed with the sandbox's test key"
else
  tw_log "note: no tools/sandbox/keys/sandbox.key yet; the package is served unsigned"
fi
tw_sandbox_start "$sandbox" "$work" "${sandbox_args[@]}"
package_url=$TW_SANDBOX_URL/download/Tillwright_Setup.exe

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  tw_log "running the wizard on display $DISPLAY; finish it there"
  set +e
  "$wizard"
  exit_code=$?
  set -e
else
  tw_require_tools Xvfb xdotool import
  # The wizard must draw on the private X display, whatever the desktop prefers.
  export QT_QPA_PLATFORM=xcb
  unset WAYLAND_DISPLAY
  shots=$root/out/screens
  mkdir -p "$shots"
  rm -f "$shots"/*.png
  tw_xvfb_start "$work"

  tw_log "update mode: the start page only"
  "$wizard" /update "$package_url" 2.5.1 0 &
  update_pid=$!
  if tw_wait_window "$update_pid" 60; then
    # The release-notes link and the update sentence are on this page.
    tw_shot "$TW_WINDOW" "$shots/1-update-start.png"
  fi
  kill "$update_pid" 2>/dev/null || true
  wait "$update_pid" 2>/dev/null || true

  tw_log "install mode: agreements, download, installation"
  TW_SHOT_PREFIX=2- tw_drive_install "$wizard" "$shots" 180 || true
  tw_traced 'installer started pid=[0-9]* /VERYSILENT$' && tw_log "the package ran as: installer /VERYSILENT"
  exit_code=$TW_EXIT_CODE
  # The started application's window, on the same display.
  if tw_wait_until 10 tw_traced 'application started'; then
    app_pid=$(sed -n 's/.* application started pid=\([0-9]*\).*/\1/p' "$MI_TRACE_FILE" | tail -n 1)
    tw_wait_window "$app_pid" 20 && tw_shot "$TW_WINDOW" "$shots/3-application-started.png"
  fi
  tw_log "screenshots are in $shots"
fi

echo
echo "== analytics hits the sandbox recorded"
hits=$(curl -fsS "$TW_SANDBOX_URL/_sandbox/hits" || echo "(could not ask the sandbox)")
echo "$hits"
echo "== ad views counted: $(curl -fsS "$TW_SANDBOX_URL/_sandbox/views" || echo '?')"
echo "== package requests: $(grep -c 'download/Tillwright_Setup.exe$' "$work/sandbox.log" || true)"

problems=()
[ "$exit_code" = 0 ] || problems+=("wizard exit code $exit_code")
tw_traced 'application started' || problems+=("the sample application did not start")
leftovers=$(find "$TMPDIR" -maxdepth 1 -name 'tw_*.exe' | wc -l)
[ "$leftovers" = 0 ] || problems+=("$leftovers package file(s) left in $TMPDIR")
grep -q 'el=User_downloaded_TW_success' <<<"$hits" || problems+=("the download's analytics event never arrived")
echo
if [ ${#problems[@]} -eq 0 ]; then
  echo "VERDICT: PASS - installed into \"$MI_INSTALL_DIR\", the application started, exit code 0, no package left," \
    "the download counted."
else
  echo "VERDICT: FAIL - $(IFS=';'; echo "${problems[*]}") (work folder kept: $work)"
  trap - EXIT
  cleanup
  exit 1
fi
trap - EXIT
cleanup
rm -rf "$work"
