#!/usr/bin/env bash
# Installs everything the build, the tests, the sandbox run and the benchmarks
# need, from Debian's packages. Idempotent and quiet when all is there.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkgconf git
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev
  libcurl4-openssl-dev ca-certificates curl
  libcpp-httplib-dev libssl-dev zlib1g-dev libbrotli-dev
  libsodium-dev minisign
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick x11-utils
  fonts-wine fonts-dejavu-core
  openssl time ccache
  clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: missing packages (${missing[*]}); run as root" >&2
  exit 1
fi
echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq >/dev/null
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
