#!/usr/bin/env bash
# Builds the fuzz targets (clang, build-fuzz/) and runs each for a bounded time.
#
#   scripts/fuzz.sh [seconds per target]      (default 20, or $FUZZ_SECONDS)
#
# Every target first replays its seeds in fuzz/corpus/<target>/, then mutates them.
# Inputs that find new paths are kept in build-fuzz/fuzz-work/<target>/ (the seeds
# stay as they are). A crash, a failed check, a leak or a hang fails the run; the
# input that caused it is copied into fuzz/corpus/<target>/ as regress-*, so that
# every later run replays it first: commit it with the fix.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-${FUZZ_SECONDS:-20}}
jobs=${JOBS:-$(nproc)}
build=build-fuzz

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DTARVELO_FUZZ=ON -DTARVELO_BUILD_TESTS=OFF -DTARVELO_BUILD_BENCH=OFF -DTARVELO_WERROR=OFF >/dev/null
cmake --build "$build" --target fuzz_all -j"$jobs" >"$build/fuzz-build.log" 2>&1 || {
  tail -40 "$build/fuzz-build.log"
  echo "fuzz: the fuzz targets did not build"
  exit 1
}

export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
mkdir -p "$build/fuzz-work" "$build/fuzz-findings"

run_one() {
  local name=$1 work="$build/fuzz-work/$1" log="$build/fuzz-work/$1.log"
  mkdir -p "$work"
  rm -f "$build/fuzz-findings/$name-"*
  if "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/fuzz-findings/$name-" "$work" "fuzz/corpus/$name" >"$log" 2>&1; then
    echo "fuzz: $name clean ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') inputs in ${seconds} s)"
    return 0
  fi
  echo "fuzz: $name FAILED"
  grep -E "fuzz check failed|ERROR: |SUMMARY|runtime error" "$log" | head -5 | sed 's/^/  /'
  for finding in "$build/fuzz-findings/$name-"*; do
    [ -e "$finding" ] || continue
    local kind sum
    kind=$(basename "$finding" | sed "s/^$name-//; s/-.*//")
    sum=$(sha1sum "$finding" | cut -c1-12)
    cp "$finding" "fuzz/corpus/$name/regress-$kind-$sum"
    echo "  kept as fuzz/corpus/$name/regress-$kind-$sum (replay: $build/fuzz/fuzz_$name $finding)"
  done
  echo "  log: $log"
  return 1
}

failed=0
pids=()
names=()
for dir in fuzz/corpus/*/; do
  name=$(basename "$dir")
  [ -x "$build/fuzz/fuzz_$name" ] || { echo "fuzz: no target for fuzz/corpus/$name"; failed=1; continue; }
  run_one "$name" >"$build/fuzz-work/$name.result" 2>&1 &
  pids+=($!)
  names+=("$name")
  # At most $jobs targets at a time.
  if [ ${#pids[@]} -ge "$jobs" ]; then
    wait "${pids[0]}" || failed=1
    cat "$build/fuzz-work/${names[0]}.result"
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
  fi
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || failed=1
  cat "$build/fuzz-work/${names[$i]}.result"
done

if [ "$failed" -ne 0 ]; then
  echo "fuzz: FAILED"
  exit 1
fi
echo "fuzz: every target clean"
