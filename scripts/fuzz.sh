#!/usr/bin/env bash
# Fuzzes the parsers of untrusted input at length: builds the fuzz configuration
# (clang, libFuzzer, address+undefined) in build/fuzz and runs each target for
# the chosen time, one after the other. A finding (crash, broken property,
# leak, time-out, memory blow-up) is kept as fuzz/regressions/<target>/<file>,
# which the replay tests of every build then run; commit it with the fix.
#   bash scripts/fuzz.sh [-t SECONDS_PER_TARGET] [TARGET...]   (default 600, all)
# The corpus each run grows stays in build/fuzz/fuzz/work/<target>/corpus, so
# later runs go on from it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=600
while getopts "t:" option; do
  case $option in
    t) seconds=$OPTARG ;;
    *) echo "usage: $0 [-t seconds] [target...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=()
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

bash scripts/setup.sh
source scripts/lib/ccache.sh
build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DTW_FUZZ=ON -DTW_PROFILE=sandbox >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j2 --target "${targets[@]/#/fuzz_}"

summary=()
findings=0
for target in "${targets[@]}"; do
  work=$build/fuzz/work/$target
  mkdir -p "$work/corpus" "$work/artifacts"
  rm -f "$work"/artifacts/*
  flags=()
  [ -f "fuzz/$target.options" ] && mapfile -t flags < <(grep '^-' "fuzz/$target.options")
  [ -f "fuzz/$target.dict" ] && flags+=("-dict=fuzz/$target.dict")
  inputs=("fuzz/corpus/$target")
  [ -d "fuzz/regressions/$target" ] && inputs+=("fuzz/regressions/$target")
  log=$work/fuzz.log
  echo "== $target: ${seconds}s, log $log"
  # A time-out of 10 s for one input flags a parser whose cost is not linear.
  "$build/fuzz/fuzz_$target" "${flags[@]}" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" "${inputs[@]}" >"$log" 2>&1 || true

  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  progress=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$progress")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$progress")
  kept=0
  for artifact in "$work"/artifacts/*; do
    [ -f "$artifact" ] || continue
    mkdir -p "fuzz/regressions/$target"
    cp "$artifact" "fuzz/regressions/$target/$(basename "$artifact")"
    echo "   finding kept: fuzz/regressions/$target/$(basename "$artifact")"
    grep -m3 -E 'property broken|ERROR: |SUMMARY' "$log" | sed 's/^/   /' || true
    kept=$((kept + 1))
  done
  findings=$((findings + kept))
  summary+=("$(printf '%-16s runs %-12s cov %-6s ft %-7s findings %s' "$target" "${runs:-?}" "${cov:-?}" "${ft:-?}" "$kept")")
done

echo "== summary (${seconds}s each)"
printf '%s\n' "${summary[@]}"
[ "$findings" -eq 0 ]
