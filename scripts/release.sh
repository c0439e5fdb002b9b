#!/usr/bin/env bash
# Builds the release programs of the Windows edition: the wizard for 64-bit
# and 32-bit Windows and the resellers' cobrand.exe, signed when the options
# name a code-signing certificate, and writes them with their SHA-256 sums to
# out/release (TW_RELEASE_DIR), printing each file's size and signature.
#
#   TW_SIGN_PASSWORD=... bash scripts/release.sh -DTW_PUBLISHER_KEYS="RW..." \
#     -DTW_SIGN_PKCS12=/secure/publisher.p12 [-DTW_SIGN_TIMESTAMP_URL=http://...] [other -D options]
#
# Every argument is a CMake option for both builds (the product profile's
# hosts, the package keys, the signing options); see the README. A signed
# release is verified before it is written out (TW_RELEASE_CAFILE: the CA
# bundle to check it against; default: the system's).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash scripts/setup.sh
source scripts/lib/ccache.sh

out=${TW_RELEASE_DIR:-$root/out/release}
jobs=${TW_JOBS:-$(nproc)}
signing=no
for option in "$@"; do
  [[ $option == -DTW_SIGN_PKCS12=?* || $option == -DTW_SIGN_CERT=?* ]] && signing=yes
done

# arch folder, toolchain, targets
builds=(
  "x64 mingw-w64-x86_64 QuaylineManagerSetup cobrand"
  "x86 mingw-w64-i686 QuaylineManagerSetup"
)
for build in "${builds[@]}"; do
  read -r arch toolchain targets <<<"$build"
  dir=build/release-$arch
  echo "== building $arch: $targets"
  # The release build starts from the options given now: no signing file or
  # host of an earlier run stays in the cache.
  rm -f "$dir/CMakeCache.txt"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/$toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DTW_PROFILE=release -DTW_BUILD_TESTS=OFF -DTW_BUILD_BENCH=OFF "$@" >"$dir.configure.log" 2>&1 ||
    { tail -20 "$dir.configure.log" >&2; exit 1; }
  # shellcheck disable=SC2086
  cmake --build "$dir" -j"$jobs" --target $targets
done

rm -rf "$out"
mkdir -p "$out/x64" "$out/x86"
cp build/release-x64/app/QuaylineManagerSetup.exe build/release-x64/tools/cobrand/cobrand.exe "$out/x64/"
cp build/release-x86/app/QuaylineManagerSetup.exe "$out/x86/"

ca=()
[ -n "${TW_RELEASE_CAFILE:-}" ] && ca=(-CAfile "$TW_RELEASE_CAFILE")
cd "$out"
files=(x64/QuaylineManagerSetup.exe x86/QuaylineManagerSetup.exe x64/cobrand.exe)
echo "== release in $out"
for file in "${files[@]}"; do
  verdict=unsigned
  if [ "$signing" = yes ]; then
    if ! check=$(osslsigncode verify "${ca[@]}" -in "$file" 2>&1); then
      echo "$check" >&2
      echo "release: $file does not verify" >&2
      exit 1
    fi
    verdict="signed, verifies ($(grep -m1 -o 'Subject: .*' <<<"$check"))"
  fi
  printf '%10d bytes  %s  %s\n' "$(stat -c %s "$file")" "$file" "$verdict"
done
sha256sum "${files[@]}" >SHA256SUMS
cat SHA256SUMS
