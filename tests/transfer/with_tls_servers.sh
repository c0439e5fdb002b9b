#!/bin/sh
# Runs a test with four loopback TLS servers beside it, for the transport
# contract's certificate cases on both editions: the Windows one runs under
# Wine, where the suite cannot host a TLS server of its own, so the servers are
# the system's openssl, outside the test, and their ports reach it through the
# environment (Wine passes it on).
#   with_tls_servers.sh SOURCE_DIR COMMAND [ARGUMENTS...]
#
#   TW_CONTRACT_TLS_TRUSTED     127.0.0.1, the sandbox's certificate, whose
#                               authority the run trusts (TW_CONTRACT_TLS_CA)
#   TW_CONTRACT_TLS_WRONG_NAME  the same certificate on 127.0.0.2, a name it
#                               does not carry
#   TW_CONTRACT_TLS_UNTRUSTED   127.0.0.1, a self-signed certificate
#   TW_CONTRACT_TLS_UNKNOWN_CA  127.0.0.1, a certificate that an authority
#                               nobody trusts issued (its key is gone)
# Each answers GET /contract.txt with "secure" (the file is the whole reply,
# head included: openssl's -HTTP mode adds nothing, so it can carry a length).
set -eu
. "$(dirname "$0")/../../scripts/lib/arguments.sh"
tw_need_arguments 2 $# "SOURCE_DIR COMMAND [ARGUMENTS...]"
source_dir=$1
shift
command -v openssl >/dev/null || { echo "$0: openssl not found (Debian package openssl)" >&2; exit 2; }

work=$(mktemp -d)
pids=""
cleanup() {
  for pid in $pids; do kill "$pid" 2>/dev/null || true; done
  for pid in $pids; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
printf 'HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 6\r\nConnection: close\r\n\r\nsecure' >"$work/contract.txt"

# Starts one server on ADDRESS:0 and sets port to the one it was given.
serve() {
  name=$1 address=$2 cert=$3 key=$4
  (cd "$work" && exec openssl s_server -accept "$address:0" -cert "$cert" -key "$key" -HTTP) \
    >"$work/$name.log" 2>&1 </dev/null &
  pids="$pids $!"
  tries=0
  while ! grep -q '^ACCEPT ' "$work/$name.log"; do
    tries=$((tries + 1))
    if [ $tries -gt 100 ]; then
      echo "$0: the $name server did not start:" >&2
      cat "$work/$name.log" >&2
      exit 2
    fi
    sleep 0.05
  done
  port=$(sed -n 's/^ACCEPT .*:\([0-9]*\)$/\1/p' "$work/$name.log" | head -n 1)
}

sandbox=$source_dir/tools/sandbox/tls
fixture=$source_dir/tests/fixtures/tls
serve trusted 127.0.0.1 "$sandbox/server.pem" "$sandbox/server-key.pem"
TW_CONTRACT_TLS_TRUSTED=$port
serve wrong-name 127.0.0.2 "$sandbox/server.pem" "$sandbox/server-key.pem"
TW_CONTRACT_TLS_WRONG_NAME=$port
serve untrusted 127.0.0.1 "$fixture/self-signed-cert.pem" "$fixture/self-signed-key.pem"
TW_CONTRACT_TLS_UNTRUSTED=$port
serve unknown-authority 127.0.0.1 "$fixture/unknown-authority-cert.pem" "$fixture/unknown-authority-key.pem"
TW_CONTRACT_TLS_UNKNOWN_CA=$port
TW_CONTRACT_TLS_CA=$sandbox/sandbox-ca.pem
export TW_CONTRACT_TLS_TRUSTED TW_CONTRACT_TLS_WRONG_NAME TW_CONTRACT_TLS_UNTRUSTED TW_CONTRACT_TLS_UNKNOWN_CA
export TW_CONTRACT_TLS_CA

"$@"
