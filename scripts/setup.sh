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

# Source packages come from the machine's own Debian entries, as source
# entries, in a list of our own: the system's apt configuration stays as it is.
work=
source_package() { # PACKAGE VERSION NAME: $work/NAME gets the unpacked, patched source
  if [ -z "$work" ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$work/parts" "$work/lists/partial" "$work/cache/archives/partial"
    [ -f /etc/apt/sources.list.d/debian.sources ] &&
      sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$work/parts/debian-src.sources"
    [ -f /etc/apt/sources.list ] &&
      sed -n 's/^deb[[:space:]]/deb-src /p' /etc/apt/sources.list >"$work/parts/debian-src.list"
    apt_src=(-qq -o APT::Sandbox::User=root -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/parts"
      -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache")
    apt-get "${apt_src[@]}" update >/dev/null
  fi
  mkdir -p "$work/$1"
  (cd "$work/$1" && apt-get "${apt_src[@]}" source --download-only "$1=$2" >/dev/null)
  # apt has checked the files against the signed archive index; dpkg-source
  # has no keyring to check the maintainer's signature with, and says so.
  dpkg-source -x "$work/$1"/*.dsc "$work/$3" >"$work/$1.log" 2>&1 || { cat "$work/$1.log" >&2; exit 1; }
}

httplib_version=$(dpkg-query -W -f='${source:Version}' libcpp-httplib-dev)
if [ "$(cat "$HTTPLIB_DIR/VERSION" 2>/dev/null)" != "$httplib_version" ]; then
  need_root "the header-only cpp-httplib for the Windows build is missing"
  echo "setup: fetching the source of cpp-httplib $httplib_version" >&2
  source_package cpp-httplib "$httplib_version" httplib
  mkdir -p "$HTTPLIB_DIR"
  install -m 644 "$work/httplib/httplib.h" "$work/httplib/LICENSE" "$HTTPLIB_DIR/"
  echo "$httplib_version" >"$HTTPLIB_DIR/VERSION"
fi

# Debian's Windows libgcrypt carries every cipher, hash and public-key
# algorithm, and its registry object reaches them all, so a static link takes
# the lot: over a megabyte of a program promised at 2 MiB. The Windows edition
# links a libgcrypt built from Debian's source of the same version with only
# the algorithms it calls (cmake/gcrypt-windows.conf) and those the library's
# own random generator needs. Built once per version and choice of options,
# outside any clone; cmake/Windows.cmake finds it by the same key.
gcrypt_version=$(dpkg-query -W -f='${source:Version}' libgcrypt-mingw-w64-dev)
gcrypt_conf=$(dirname "$0")/../cmake/gcrypt-windows.conf
gcrypt_dir=/var/cache/tillwright/libgcrypt-$gcrypt_version-$(sha256sum "$gcrypt_conf" | cut -c1-12)
for triplet in x86_64-w64-mingw32 i686-w64-mingw32; do
  [ -f "$gcrypt_dir/$triplet/DONE" ] && continue
  need_root "the reduced libgcrypt for $triplet is missing"
  if [ -z "$work" ] || [ ! -d "$work/libgcrypt" ]; then
    echo "setup: fetching the source of libgcrypt $gcrypt_version" >&2
    source_package libgcrypt20 "$gcrypt_version" libgcrypt
  fi
  echo "setup: building libgcrypt $gcrypt_version for $triplet with $(grep -v '^#' "$gcrypt_conf" | xargs)" >&2
  rm -rf "${gcrypt_dir:?}/$triplet" "$work/build-$triplet"
  mkdir -p "$work/build-$triplet"
  mapfile -t gcrypt_options < <(grep -v '^#' "$gcrypt_conf" | sed '/^$/d')
  (
    cd "$work/build-$triplet"
    # Only the library: its tests and tools are Windows programs that cannot
    # run here.
    env -u CFLAGS -u CPPFLAGS -u LDFLAGS PKG_CONFIG_LIBDIR=/usr/$triplet/lib/pkgconfig \
      ../libgcrypt/configure --host="$triplet" --prefix="$gcrypt_dir/$triplet" \
      --with-libgpg-error-prefix="/usr/$triplet" "${gcrypt_options[@]}" >configure.log 2>&1 ||
      { tail -30 configure.log >&2; exit 1; }
    for dir in compat mpi cipher random src; do
      make -j"$(nproc)" -C "$dir" >>make.log 2>&1 || { tail -30 make.log >&2; exit 1; }
    done
    make -C src install >>make.log 2>&1 || { tail -30 make.log >&2; exit 1; }
  )
  touch "$gcrypt_dir/$triplet/DONE"
done
