#!/usr/bin/env bash
# The build's signing option, end to end on a one-file program: unsigned by
# default; signed with SHA-256 from a certificate and key or from a PKCS#12
# file whose password only the environment holds; a wrong password fails the
# build and leaves no program; contradictory options stop the configuration.
# The certificate is made here, thrown away with the folder.
#   signed_build.sh SOURCE_DIR TOOLCHAIN_FILE
set -uo pipefail
source_dir=$1 toolchain=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Tillwright test signer" \
  -addext extendedKeyUsage=codeSigning -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null || exit 1
password=$(openssl rand -hex 16)
TEST_SIGN_PASSWORD=$password openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" \
  -passout env:TEST_SIGN_PASSWORD -out "$work/signer.p12" || exit 1

# build NAME [cmake options...]: configures and builds in $work/NAME; the exit code of either.
build() {
  local name=$1
  shift
  cmake -S "$source_dir/tests/signing/program" -B "$work/$name" -G Ninja -DTW_SOURCE_DIR="$source_dir" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release "$@" >"$work/$name.log" 2>&1 &&
    cmake --build "$work/$name" >>"$work/$name.log" 2>&1
}
verify() { osslsigncode verify -CAfile "$work/cert.pem" -in "$1" 2>&1; }

build unsigned || fail "the unsigned build failed: $(tail -5 "$work/unsigned.log")"
out=$(verify "$work/unsigned/signing_check.exe")
[[ $out == *"No signature found"* ]] || fail "the default build is signed or unreadable: $out"

build pem -DTW_SIGN_CERT="$work/cert.pem" -DTW_SIGN_KEY="$work/key.pem" ||
  fail "the build with certificate and key failed: $(tail -5 "$work/pem.log")"
out=$(verify "$work/pem/signing_check.exe")
[[ $out == *"Signature verification: ok"* ]] || fail "certificate and key: no valid signature: $out"
[[ $out == *"Message digest algorithm  : SHA256"* ]] || fail "certificate and key: not SHA-256: $out"

TEST_SIGN_PASSWORD=$password build p12 -DTW_SIGN_PKCS12="$work/signer.p12" -DTW_SIGN_PASSWORD_ENV=TEST_SIGN_PASSWORD ||
  fail "the build with the PKCS#12 file failed: $(tail -5 "$work/p12.log")"
out=$(verify "$work/p12/signing_check.exe")
[[ $out == *"Signature verification: ok"* ]] || fail "PKCS#12: no valid signature: $out"
if grep -rqF "$password" "$work/p12"; then fail "the password was written into the build tree"; fi

if TEST_SIGN_PASSWORD=wrong build badpass -DTW_SIGN_PKCS12="$work/signer.p12" -DTW_SIGN_PASSWORD_ENV=TEST_SIGN_PASSWORD; then
  fail "a wrong password built a program"
fi
[ -e "$work/badpass/signing_check.exe" ] && fail "a wrong password left an unsigned program behind"

if build both -DTW_SIGN_PKCS12="$work/signer.p12" -DTW_SIGN_CERT="$work/cert.pem" -DTW_SIGN_KEY="$work/key.pem"; then
  fail "PKCS#12 and certificate together were accepted"
fi
grep -q "not both" "$work/both.log" || fail "no clear message for PKCS#12 and certificate together"
if build nokey -DTW_SIGN_CERT="$work/cert.pem"; then fail "a certificate without its key was accepted"; fi
grep -q "go together" "$work/nokey.log" || fail "no clear message for a certificate without its key"

[ "$failures" -eq 0 ] && echo "signing: all checks passed"
exit $((failures > 0))
