#!/usr/bin/env bash
# Builds the co-branding read benchmark (release) and runs it once. Extra
# arguments go to the program: --size-mib N (default 100), --pairs N, --dir PATH.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/lib/ccache.sh"
build=${BUILD_DIR:-$root/build/bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target cobranding_bench -j2
exec "$build/bench/cobranding/cobranding_bench" --dir "${BENCH_DIR:-$build/bench-cobranding}" "$@"
