#!/usr/bin/env bash
# Signs one Windows program in place with osslsigncode, SHA-256; called by the
# build (cmake/Signing.cmake). The password comes from the environment and
# reaches osslsigncode on its standard input, so no command line shows it.
# A program that could not be signed is removed: a build that names a
# certificate never leaves an unsigned program behind for a release to pick up.
set -euo pipefail

osslsigncode=osslsigncode file= description= timestamp= password_env=
credentials=()
while [ $# -gt 0 ]; do
  case $1 in
    --osslsigncode) osslsigncode=$2 ;;
    --pkcs12) credentials+=(-pkcs12 "$2") ;;
    --cert) credentials+=(-certs "$2") ;;
    --key) credentials+=(-key "$2") ;;
    --password-env) password_env=$2 ;;
    --timestamp) timestamp=$2 ;;
    --description) description=$2 ;;
    --file) file=$2 ;;
    *) echo "sign_windows_program.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift 2
done
[ -n "$file" ] && [ ${#credentials[@]} -gt 0 ] || { echo "sign_windows_program.sh: --file and a certificate are required" >&2; exit 2; }

signed=$file.signed
rm -f "$signed"
trap 'rm -f "$signed" "$file"; echo "signing $file failed; the unsigned program was removed" >&2' ERR

args=(sign "${credentials[@]}" -h sha256)
[ -n "$description" ] && args+=(-n "$description")
[ -n "$timestamp" ] && args+=(-ts "$timestamp")
password=
[ -n "$password_env" ] && password=${!password_env-}
if [ -n "$password" ]; then
  printf '%s' "$password" | "$osslsigncode" "${args[@]}" -readpass - -in "$file" -out "$signed" >/dev/null
else
  "$osslsigncode" "${args[@]}" -in "$file" -out "$signed" >/dev/null
fi
mv -f "$signed" "$file"
