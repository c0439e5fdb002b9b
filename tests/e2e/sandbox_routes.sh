#!/usr/bin/env bash
# The sandbox as the wizard and the demo meet it: every route and every
# package fault, checked with curl against a sandbox on ports the system picks.
#   sandbox_routes.sh SANDBOX PACKAGE CA_FILE
set -uo pipefail
sandbox=$1 package=$2 ca=$3
source "$(dirname "$0")/../../scripts/lib/drive_wizard.sh"
tw_require_tools curl cmp || exit 1

work=$(mktemp -d "${TMPDIR:-/tmp}/tw-sandbox.XXXXXX")
trap 'tw_sandbox_stop; rm -rf "$work"' EXIT
printf 'untrusted comment: test\nRWQ-not-a-real-signature\n' >"$work/sig"
tw_sandbox_start "$sandbox" "$work" --port 0 --tls-port 0 --package "$package" --signature "$work/sig" || exit 1
http=$TW_SANDBOX_URL
https=$(sed -n 's/.* \(https:[^ ]*\).*/\1/p' "$work/sandbox.out")
pkg=$http/download/Tillwright_Setup.exe
size=$(stat -c %s "$package")

failures=0
check() { # check DESCRIPTION EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1: expected [$2], got [$3]" >&2
    failures=$((failures + 1))
  fi
}
fault() { curl -fsS "$http/_sandbox/fault?$1" >/dev/null || check "switching to $1" ok failed; }
# fetch URL [TIMEOUT [CURL OPTIONS...]]: one package fetch as the wizard makes
# it (a POST without a body); prints "curl-exit http-code bytes".
fetch() {
  local url=$1 timeout=${2:-10} code
  shift $(($# < 2 ? $# : 2))
  code=$(curl -sS -m "$timeout" --data '' -o "$work/got" -w '%{http_code} %{size_download}' "$@" -- "$url" 2>/dev/null)
  echo "$? $code"
}

# The package and its signature, by POST and by GET.
check "package by POST" "0 200 $size" "$(fetch "$pkg")"
cmp -s "$work/got" "$package" || check "package bytes" same different
check "package by GET" "200 $size" "$(curl -sS -o "$work/got" -w '%{http_code} %{size_download}' "$pkg")"
check "signature" "$(cat "$work/sig")" "$(curl -fsS "$pkg.minisig")"

# Every fault, switched at run time; "after" bytes go out before a cut.
declare -A expect=(
  [refuse]="52 000 0" [truncate]="18 200 1000" [404]="0 404" [500]="0 500" [204]="0 204 0"
  [206]="0 206 $size" [nolength]="0 200 $size" [auth]="0 401")
for mode in "${!expect[@]}"; do
  fault "mode=$mode&after=1000"
  got=$(fetch "$pkg")
  check "fault $mode" "${expect[$mode]}" "${got:0:${#expect[$mode]}}"
done
fault "mode=reset&after=1000"
got=$(fetch "$pkg")
case "$got" in "18 200 1000" | "56 200 1000") ;; *) check "fault reset" "18|56 200 1000" "$got" ;; esac
fault "mode=nolength"
check "nolength sends no length" "" "$(curl -sS -D - -o /dev/null --data '' "$pkg" | grep -i '^content-length')"
fault "mode=auth"
check "auth with the sandbox's credentials" "0 200 $size" "$(fetch "$pkg" 10 -u sandbox:sandbox)"
fault "mode=stall&after=100"
check "stall holds after 100 bytes" "28 200 100" "$(fetch "$pkg" 1)"
curl -fsS "$http/_sandbox/release" >/dev/null
fault "mode=drip&chunk=65536&delay_ms=1"
check "drip delivers it all" "0 200 $size" "$(fetch "$pkg")"
cmp -s "$work/got" "$package" || check "dripped bytes" same different
check "unknown mode refused" 400 "$(curl -s -o /dev/null -w '%{http_code}' "$http/_sandbox/fault?mode=slow")"
fault "mode=none"

# Ads: three ads in turn, each with its picture and an escaped view address.
declare -A seen=()
for i in 1 2 3; do
  html=$(curl -fsS "$http/www/delivery/afr.php?zoneid=43&cb=77$i&n=77$i")
  n=$(sed -n "s|.*<img src='$http/ads/banner\([0-9]\)\.png'.*|\1|p" <<<"$html")
  seen[$n]=1
  grep -q "lg.php?bannerid=$n&amp;campaignid=1&amp;zoneid=43&amp;cb=77$i'" <<<"$html" || check "view address of ad $n" escaped "$html"
  grep -q "<a href='$http/ads/click?ad=$n' target='_blank'>" <<<"$html" || check "link of ad $n" present "$html"
  curl -fsS -o "$work/banner$n.png" "$http/ads/banner$n.png"
  check "banner $n is a 500 x 175 PNG" "PNG 500x175" "$(identify -format '%m %wx%h' "$work/banner$n.png" 2>&1)"
done
check "three different ads" "1 2 3" "$(echo "${!seen[@]}" | tr ' ' '\n' | sort | tr '\n' ' ' | sed 's/ $//')"
check "three different pictures" 3 "$(md5sum "$work"/banner*.png | cut -d' ' -f1 | sort -u | wc -l)"
curl -fsS -o /dev/null "$http/www/delivery/lg.php?bannerid=1&campaignid=1&zoneid=43&cb=1"
curl -fsS -o /dev/null "$http/www/delivery/lg.php?bannerid=2&campaignid=1&zoneid=43&cb=1"
check "views counted" 2 "$(curl -fsS "$http/_sandbox/views")"

# Analytics: every hit recorded with its method and whole target.
check "collect answers empty" "200 0" "$(curl -sS -X POST -H 'Content-Length: 0' -o /dev/null -w '%{http_code} %{size_download}' "$http/collect?v=1&t=event&ea=atOpen")"
curl -sS -X POST -H 'Content-Length: 0' -o /dev/null "$http/collect?v=1&t=exception&exd=EAccessViolation"
check "hits listed" "POST /collect?v=1&t=event&ea=atOpen|POST /collect?v=1&t=exception&exd=EAccessViolation" \
  "$(curl -fsS "$http/_sandbox/hits" | paste -sd '|')"

# Release notes through the redirector.
check "redirector" "302 /release-notes?product_code=quayline_tillwright" \
  "$(curl -sS -o /dev/null -w '%{http_code} %{redirect_url}' "$http/tw_redirector.php?product_code=quayline_tillwright&action=get_last_news" | sed "s|$http||")"
curl -fsSL "$http/tw_redirector.php?product_code=quayline_tillwright&action=get_last_news" | grep -q 'Release notes' ||
  check "release notes page" shown missing

# Agreements over HTTPS, trusted only through the sandbox's CA, and over HTTP.
for id in 121 163; do
  for base in "$https" "${https/127.0.0.1/localhost}" "$http"; do
    page=$(curl -fsS --cacert "$ca" "$base/?req=license&id=$id") || check "agreement $id at $base" fetched failed
    for marker in '<br/> ' '<p>' '</p>' "SANDBOX'S WEB COPY"; do
      grep -qF "$marker" <<<"$page" || check "agreement $id at $base has [$marker]" yes no
    done
  done
done
check "unknown agreement" 404 "$(curl -s --cacert "$ca" -o /dev/null -w '%{http_code}' "$https/?req=license&id=7")"
check "HTTPS without the CA is refused" 60 "$(curl -s -o /dev/null "$https/?req=license&id=121"; echo $?)"

# Every request was logged, and SIGTERM ends the sandbox cleanly.
grep -q '^sandbox: http POST /download/Tillwright_Setup.exe$' "$work/sandbox.log" || check "request log" logged missing
kill -TERM "$TW_SANDBOX_PID"
if tw_wait_until 15 tw_process_gone "$TW_SANDBOX_PID"; then
  wait "$TW_SANDBOX_PID"
  check "exit code after SIGTERM" 0 "$?"
else
  check "ends on SIGTERM" ended running
fi
TW_SANDBOX_PID=

[ "$failures" = 0 ] && echo "sandbox routes: all checks passed" && exit 0
exit 1
