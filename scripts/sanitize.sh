#!/usr/bin/env bash
# Builds the game library, the headless platform, the developer tools and every test
# program with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/) and runs
# the test suite there. Any report stops the program that made it, so its test fails.
# The Qt program, the asset generators and their tests are left out: they are not
# game code and the ordinary build covers them.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
build=build-asan

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVELO_SANITIZE=ON -DTARVELO_BUILD_BENCH=OFF >/dev/null

# The test programs (but the asset tests) and the tools the tests start.
targets=$(cmake --build "$build" --target help | sed -n 's/^\.\.\. \([A-Za-z0-9_]*\).*/\1/p' |
  grep -E '^(test_[a-z0-9_]+|relayd|throwlab)$' | grep -v '^test_assets$' | tr '\n' ' ')
# shellcheck disable=SC2086
cmake --build "$build" --target $targets -j"$jobs" >"$build/sanitize-build.log" 2>&1 || {
  tail -40 "$build/sanitize-build.log"
  echo "sanitize: the sanitizer build failed"
  exit 1
}

export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$build"
# Programs that were not built (the asset tests) register a *_NOT_BUILT placeholder.
# The two matches played out in real time after a player is killed or frozen at each
# moment of a throw (about eight minutes) run in the ordinary suite only: they check
# the sheets and the waits, and the same fault paths run here in the shorter
# dropped-player, server-loss, hostile-server and relay tests.
if ctest --output-on-failure -j"$jobs" -E '_NOT_BUILT$|^MatchFaultTest\.(Killed|Frozen)' >sanitize-ctest.log 2>&1; then
  grep -E '^[0-9]+% tests passed' sanitize-ctest.log | sed 's/^/sanitize: /'
else
  # The first reports in full, then the summary of what failed.
  awk '/ERROR: (Address|Leak)Sanitizer|runtime error:/ { n = 30 } n-- > 0' sanitize-ctest.log | head -90 || true
  sed -n '/tests passed/,$p' sanitize-ctest.log | head -40 || true
  echo "sanitize: FAILED (full log: $build/sanitize-ctest.log)"
  exit 1
fi
