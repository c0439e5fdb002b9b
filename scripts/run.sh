#!/usr/bin/env bash
# The wizard's whole job against the loopback sandbox, in both editions:
# builds the sandbox profile, starts the sandbox server, and runs the Linux
# wizard through an installation, on your display when there is one,
# otherwise under Xvfb, clicked through with xdotool, with a screenshot of
# each state in out/screens/; then cross-builds the Windows wizard and runs
# the same installation with it under Wine (screenshots in out/screens/windows).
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
outer_tmpdir=${TMPDIR:-}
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
# The Windows edition takes the sandbox's fixed ports next: this run's servers go first.
trap - EXIT
cleanup
if [ ${#problems[@]} -eq 0 ]; then
  rm -rf "$work"
else
  tw_log "Linux edition: work folder kept: $work"
fi

# The Windows edition: the same installation by the real QuaylineManagerSetup.exe
# under Wine on a private X server, against a sandbox of its own, clicked as
# a person would; screenshots in out/screens/windows/shots.
win_build=build/sandbox-win64
# The Linux run's temporary folder went with its work folder.
if [ -n "$outer_tmpdir" ]; then export TMPDIR=$outer_tmpdir; else unset TMPDIR; fi
tw_log "building the Windows edition in $win_build"
cmake -S . -B "$win_build" -G Ninja -DTW_PROFILE=sandbox -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake -DTW_BUILD_TESTS=OFF -DTW_BUILD_BENCH=OFF \
  >"$win_build.configure.log" 2>&1 || { cat "$win_build.configure.log"; exit 1; }
cmake --build "$win_build" -j"$(nproc)" --target QuaylineManagerSetup sample_installer
win_shots=$root/out/screens/windows
if bash tests/e2e/e2e_win_install.sh "$root/$win_build/app/QuaylineManagerSetup.exe" "$sandbox" \
  "$root/$win_build/tools/win32/sample_installer.exe" "$root" "$win_shots" "$root/$win_build/wineprefix-x11" install; then
  tw_log "Windows edition: installed, the application started, exit code 0, no package left (screenshots in $win_shots/shots)"
else
  problems+=("the Windows edition's installation under Wine failed (its log and screenshots: $win_shots)")
fi

echo
if [ ${#problems[@]} -eq 0 ]; then
  echo "VERDICT: PASS - both editions: the Linux one installed into \"$MI_INSTALL_DIR\", the application started," \
    "exit code 0, no package left, the download counted; the Windows one did the same under Wine."
else
  echo "VERDICT: FAIL - $(IFS=';'; echo "${problems[*]}")"
  exit 1
fi
