#!/usr/bin/env bash
# Builds the parser benchmark (release) and runs it once; an argument sets the
# seconds spent on each measurement.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/lib/ccache.sh"
build=${BUILD_DIR:-$root/build-bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target bench_parsers -j2
exec "$build/bench/parsers/bench_parsers" "$@"
