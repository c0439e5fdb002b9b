#!/usr/bin/env bash
# The wizard as a reseller ships it: the Windows program signed with a
# throwaway certificate, stamped by cobrand.exe under Wine with a logo in a
# colour the wizard's own pictures never use, still verifying, started under
# Wine's X11 driver on Xvfb. Passes when the stamped wizard's start page shows
# the logo and the signed, unstamped one does not. Screenshots of both land in
# OUTPUT_DIR/shots.
#   e2e_win_signed_logo.sh SOURCE_DIR WIZARD_EXE COBRAND_EXE OUTPUT_DIR WINE_PREFIX
set -uo pipefail
source=$1 wizard=$2 cobrand=$3 out=$4 prefix=$5
source "$source/scripts/lib/drive_wizard.sh"
tw_require_tools Xvfb xdotool import convert openssl osslsigncode || exit 1
run=$source/tests/wine/run.sh
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

rm -rf "$out"
mkdir -p "$out/shots"
work=$(mktemp -d "${TMPDIR:-/tmp}/tw-signed-logo.XXXXXX")
cleanup() {
  WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true
  tw_xvfb_stop
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Tillwright test signer" \
  -addext extendedKeyUsage=codeSigning -keyout key.pem -out cert.pem 2>/dev/null || exit 1
osslsigncode sign -certs cert.pem -key key.pem -h sha256 -n "Tillwright Setup" -in "$wizard" -out signed.exe \
  >/dev/null || exit 1
logo_colour='#ff00ff'
convert -size 150x50 "xc:$logo_colour" logo.png || exit 1
"$run" "$prefix" "$cobrand" stamp --in signed.exe --out stamped.exe --name "Acme Resellers" --id A-42 \
  --logo logo.png >stamp.log 2>&1 || { cat stamp.log >&2; exit 1; }
verified=$(osslsigncode verify -CAfile cert.pem -in stamped.exe 2>&1)
[[ $verified == *"Signature verification: ok"* ]] || tw_fail "the stamped wizard does not verify: $verified"
tw_log "stamped wizard: $(grep -m1 'Signature verification' <<<"$verified")"

# A temporary folder of this run's own: the wizard copies itself there to read
# its block, and the prefix may still name the folder of an earlier run that
# is gone (Wine takes TEMP and TMP from the registry).
mkdir -p "$work/temp" || exit 1
temp_windows="Z:${work//\//\\}\\temp"
for name in TEMP TMP; do
  "$run" "$prefix" reg add 'HKCU\Environment' /v "$name" /d "$temp_windows" /f >/dev/null || exit 1
done
# The session that read the old environment would hand it on.
WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true
WINEPREFIX=$prefix "$wineserver" -w 2>/dev/null || true

tw_xvfb_start "$work" || exit 1
# logo_pixels FILE: how many pixels of the picture have the logo's colour.
logo_pixels() {
  convert "$1" -fill black +opaque "$logo_colour" -fill white -opaque "$logo_colour" \
    -format '%[fx:round(mean*w*h)]' info:
}
# show NAME: starts NAME.exe, screenshots its first page once the window has
# painted, ends it; prints the logo's pixel count.
show() {
  local pid shot=$out/shots/$1.png
  "$run" "$prefix" "$1.exe" &
  pid=$!
  if tw_wait_window "$pid" 90; then
    # The start page paints its pictures after the window maps.
    local deadline=$((SECONDS + 15)) count=0
    while :; do
      tw_shot "$TW_WINDOW" "$shot"
      count=$(logo_pixels "$shot" 2>/dev/null || echo 0)
      [ "$count" -gt 0 ] || [ "$SECONDS" -ge "$deadline" ] && break
      sleep 1
    done
    echo "$count"
  else
    tw_fail "$1.exe showed no window"
    echo 0
  fi
  kill "$pid" 2>/dev/null
  WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true
  wait "$pid" 2>/dev/null
}
stamped=$(show stamped)
plain=$(show signed)
tw_log "logo pixels: stamped $stamped, signed without a block $plain"
# The logo is 150 x 50; the page may scale it, but not below a third.
[ "$stamped" -ge 2500 ] || tw_fail "the stamped wizard shows no reseller's logo ($stamped pixels of its colour)"
[ "$plain" -eq 0 ] || tw_fail "the unstamped wizard shows the logo's colour ($plain pixels)"
tw_verdict "the signed and stamped wizard shows the reseller's logo"
