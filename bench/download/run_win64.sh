#!/usr/bin/env bash
# Builds the Windows edition's download benchmark (release, x86_64) and runs it
# under wine64: the edition's WinInet transport against a bare InternetReadFile
# loop, on a loopback file the program serves itself. Extra arguments go to
# the program: --size-mib N (default 256), --pairs N (default 5).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/lib/ccache.sh"
build=${BUILD_DIR:-$root/build/win64-bench}
mkdir -p "$(dirname "$build")"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_BUILD_TESTS=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log"; exit 1; }
cmake --build "$build" --target wininet_download_bench -j2
out=${BENCH_DIR:-$build/bench-download}
mkdir -p "$out"
exec "$root/tests/wine/run.sh" "$build/wineprefix" "$build/bench/download/wininet_download_bench.exe" \
  --dir 'Z:'"$(realpath "$out" | tr / '\\')" "$@"
