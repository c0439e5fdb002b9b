#!/usr/bin/env bash
# Builds the cancel benchmark (release) and runs it once. Extra arguments go to
# the program: --runs N (default 20).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target cancel_bench -j2
exec "$build/bench/cancel/cancel_bench" "$@"
