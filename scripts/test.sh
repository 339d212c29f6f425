#!/usr/bin/env bash
# Builds and runs every test: a plain build, then AddressSanitizer + UndefinedBehaviorSanitizer,
# then ThreadSanitizer for the tests labelled "threads". Needs no display and no sound device.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/ensure-deps.sh"
jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1

build() {  # build DIR [cmake options...]
  local dir=$1; shift
  cmake -S "$top" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

echo "== plain build"
build "$top/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir "$top/build/test" -j "$jobs" --timeout 600

echo "== address + undefined sanitizers"
build "$top/build/asan" -DCMAKE_BUILD_TYPE=Debug -DORVEL_SANITIZE=address -DORVEL_BUILD_BENCHMARKS=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS=suppressions=$top/tests/lsan.supp:print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$top/build/asan" -j "$jobs" --timeout 900

echo "== thread sanitizer"
build "$top/build/tsan" -DCMAKE_BUILD_TYPE=Debug -DORVEL_SANITIZE=thread -DORVEL_BUILD_BENCHMARKS=OFF -DORVEL_BUILD_UI=OFF
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir "$top/build/tsan" -j "$jobs" --timeout 900 -L threads
