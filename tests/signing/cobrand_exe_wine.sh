#!/usr/bin/env bash
# cobrand.exe as a reseller runs it, under Wine: it stamps a signed copy of the
# wizard, whose signature still verifies, stamps that copy again over an
# existing output with a logo of a few hundred KiB (one block, the new one),
# shows what the wizard will read, and refuses a signed file with bytes behind
# its signature without writing anything. The certificate is made here.
#   cobrand_exe_wine.sh RUN_SH PREFIX COBRAND_EXE WIZARD_EXE
set -uo pipefail
run_sh=$1 prefix=$2 cobrand=$3 wizard=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
tool() { timeout 300 "$run_sh" "$prefix" "$cobrand" "$@"; }
markers() { grep -aoF '@CobrandingCheckPoint@' "$1" | wc -l; }
verify() { osslsigncode verify -CAfile cert.pem -in "$1" 2>&1; }

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Tillwright test signer" \
  -addext extendedKeyUsage=codeSigning -keyout key.pem -out cert.pem 2>/dev/null || exit 1
osslsigncode sign -certs cert.pem -key key.pem -h sha256 -in "$wizard" -out signed.exe >/dev/null || exit 1
convert -size 120x48 xc:'#c81e1e' logo.png && convert -size 320x320 xc: +noise Random large.png || exit 1
[ "$(stat -c %s large.png)" -gt 200000 ] || fail "the large logo has only $(stat -c %s large.png) bytes"
own=$(markers signed.exe)

out=$(tool stamp --in signed.exe --out partner.exe --name "Acme é" --id A-42 --url https://acme.example/ --logo logo.png 2>&1)
[ $? -eq 0 ] || fail "the first stamp failed: $out"
v=$(verify partner.exe)
[[ $v == *"Signature verification: ok"* ]] || fail "the stamped copy does not verify: $v"
[ "$(markers partner.exe)" -eq $((own + 2)) ] || fail "the stamped copy holds $(markers partner.exe) markers"

cp partner.exe first.exe
out=$(tool stamp --in first.exe --out partner.exe --name "Beta Ltd" --id B-7 --logo large.png 2>&1)
[ $? -eq 0 ] || fail "the second stamp failed: $out"
[[ $out == *"already carried a block"* ]] || fail "the second stamp did not say it replaced a block: $out"
v=$(verify partner.exe)
[[ $v == *"Signature verification: ok"* ]] || fail "the restamped copy does not verify: $v"
[[ $v != *"invalid PE checksum"* ]] || fail "the restamped copy's checksum is wrong: $v"
[ "$(markers partner.exe)" -eq $((own + 2)) ] || fail "the restamped copy holds $(markers partner.exe) markers"

shown=$(tool show partner.exe 2>&1 | tr -d '\r')
expected="co-branded: yes
company_name: Beta Ltd
cobrand_id: B-7
company_url: 
about_logo: $(stat -c %s large.png) bytes"
[ "$shown" = "$expected" ] || fail "show printed: $shown"

cat signed.exe logo.png >appended.exe
cp appended.exe appended.before
out=$(tool stamp --in appended.exe --out refused.exe --name Acme --id 1 2>&1)
code=$?
[ $code -eq 3 ] || fail "bytes behind the signature: exit code $code, not 3: $out"
[[ $out == *"data behind its certificate table"* ]] || fail "bytes behind the signature: unclear message: $out"
cmp -s appended.exe appended.before || fail "the refused input was changed"
ls refused.exe* >/dev/null 2>&1 && fail "a refused stamp left a file: $(ls refused.exe*)"

[ "$failures" -eq 0 ] && echo "cobrand.exe under Wine: all checks passed"
exit $((failures > 0))
