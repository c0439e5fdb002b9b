#!/usr/bin/env bash
# Builds the download benchmark (release) and runs it. Extra arguments go to
# the program: --size-mib N (default 1024), --pairs N (default 5), --dir PATH,
# --curl PROGRAM.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target download_bench -j2
out=${BENCH_DIR:-$build/bench-download}
mkdir -p "$out"
exec "$build/bench/download/download_bench" --dir "$out" "$@"
