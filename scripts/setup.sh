#!/usr/bin/env bash
# Installs everything the build, the tests, the sandbox run and the benchmarks
# need, from Debian's packages. Idempotent and quiet when all is there.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkgconf git
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev
  libcurl4-openssl-dev ca-certificates curl
  libcpp-httplib-dev libssl-dev zlib1g-dev libbrotli-dev
  libgcrypt20-dev minisign tinyproxy-bin
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick x11-utils libxcb1-dev
  fonts-wine fonts-dejavu-core
  openssl osslsigncode time ccache
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools
  libgcrypt-mingw-w64-dev libgpg-error-mingw-w64-dev googletest
  wine wine64 dpkg-dev xz-utils
  clang libclang-rt-14-dev
)

# Debian builds cpp-httplib as a shared library whose header only declares;
# the Windows cross build compiles the whole library from its header-only
# form, taken from Debian's source package of the very version installed for
# the host, with Debian's patches.
HTTPLIB_DIR=/usr/local/src/cpp-httplib

need_root() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: $1; run as root" >&2
    exit 1
  fi
}

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  need_root "missing packages (${missing[*]})"
  echo "setup: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

httplib_version=$(dpkg-query -W -f='${source:Version}' libcpp-httplib-dev)
if [ "$(cat "$HTTPLIB_DIR/VERSION" 2>/dev/null)" != "$httplib_version" ]; then
  need_root "the header-only cpp-httplib for the Windows build is missing"
  echo "setup: fetching the source of cpp-httplib $httplib_version" >&2
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # The machine's own Debian entries, as source entries, in a list of our
  # own: the system's apt configuration stays as it is.
  mkdir -p "$work/parts" "$work/lists/partial" "$work/cache/archives/partial"
  [ -f /etc/apt/sources.list.d/debian.sources ] &&
    sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$work/parts/debian-src.sources"
  [ -f /etc/apt/sources.list ] &&
    sed -n 's/^deb[[:space:]]/deb-src /p' /etc/apt/sources.list >"$work/parts/debian-src.list"
  apt_src=(-qq -o APT::Sandbox::User=root -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/parts"
    -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache")
  apt-get "${apt_src[@]}" update >/dev/null
  (cd "$work" && apt-get "${apt_src[@]}" source --download-only "cpp-httplib=$httplib_version" >/dev/null)
  dpkg-source -x "$work"/cpp-httplib_*.dsc "$work/src" >/dev/null
  mkdir -p "$HTTPLIB_DIR"
  install -m 644 "$work/src/httplib.h" "$work/src/LICENSE" "$HTTPLIB_DIR/"
  echo "$httplib_version" >"$HTTPLIB_DIR/VERSION"
fi
