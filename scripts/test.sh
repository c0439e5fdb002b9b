#!/usr/bin/env bash
# Builds and runs every test suite: a plain build, then the address/undefined
# sanitizer build, then the thread sanitizer build of the threaded suites, then
# the fuzz targets (clang): their seeds and kept findings, and a brief run each;
# then the Windows edition: the x86_64 cross build with its suites under wine64,
# and the i686 cross build of the same targets, compiled only (there is no
# 32-bit Wine on these machines) but for the check of its import table; then
# the release wizard of both architectures, against its size limit; last,
# the README's run command in a fresh clone of the committed HEAD.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
source scripts/lib/ccache.sh

jobs=$(nproc)
build() { # DIR [--target=NAME] CMAKE-ARGS...: all targets, or the one named
  local dir=$1 target=()
  shift
  if [[ ${1:-} == --target=* ]]; then
    target=(--target "${1#--target=}")
    shift
  fi
  echo "== $dir"
  cmake -S . -B "$dir" -G Ninja -DTW_PROFILE=sandbox "$@" >"$dir.configure.log" 2>&1 ||
    { cat "$dir.configure.log"; return 1; }
  cmake --build "$dir" -j"$jobs" "${target[@]}"
}
suite() {
  local dir=$1 label=$2
  shift 2
  build "$dir" "$@"
  local args=(--output-on-failure -j"$jobs" --timeout 900)
  [ -n "$label" ] && args+=(-L "$label")
  (cd "$dir" && ctest "${args[@]}")
}

mkdir -p build
suite build/test "" -DCMAKE_BUILD_TYPE=Debug
suite build/asan "" -DCMAKE_BUILD_TYPE=Debug -DTW_SANITIZE=address -DTW_BUILD_BENCH=OFF
suite build/tsan threaded -DCMAKE_BUILD_TYPE=Debug -DTW_SANITIZE=thread -DTW_BUILD_BENCH=OFF
suite build/fuzz "" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTW_FUZZ=ON -DTW_FUZZ_SECONDS=10
suite build/win64 "" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake
# The 32-bit program cannot run here; its import table is checked all the same.
suite build/win32 imports -DCMAKE_BUILD_TYPE=Debug -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-i686.cmake
# What shops download: the release wizard of each architecture, held to its
# size limit.
release=(-DCMAKE_BUILD_TYPE=Release -DTW_BUILD_TESTS=OFF -DTW_BUILD_BENCH=OFF)
build build/winrel64 --target=QuaylineManagerSetup "${release[@]}" \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake
build build/winrel32 --target=QuaylineManagerSetup "${release[@]}" \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-i686.cmake
bash scripts/check_release_size.sh x64=build/winrel64/app/QuaylineManagerSetup.exe \
  x86=build/winrel32/app/QuaylineManagerSetup.exe
echo "== the run command in a fresh clone"
bash tests/e2e/fresh_clone_run.sh
