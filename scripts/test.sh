#!/usr/bin/env bash
# Builds and runs every test: a plain build, then AddressSanitizer + UndefinedBehaviorSanitizer,
# then ThreadSanitizer for the tests labelled "threads", then the Windows build under Wine
# (scripts/test-windows.sh). Between the plain and the sanitizer builds, the Debian package is
# built, linted and installed into a clean root (scripts/test-package.sh). Needs no display and
# no sound device. ORVEL_JOBS sets the build and test jobs (default: every core).
# The mixer and device tests run once more with ORVEL_MIXER_PLAIN=1, so the mixer's plain loops
# are tested on a machine whose processor would pick the AVX2 ones.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/ensure-deps.sh" test
jobs=${ORVEL_JOBS:-$(nproc)}  # ORVEL_JOBS=2 for fewer cores
export CTEST_OUTPUT_ON_FAILURE=1

build() {  # build DIR [cmake options...]
  local dir=$1; shift
  cmake -S "$top" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

echo "== formatting"
# Every source as .clang-format lays it out; a change that is not shows here, before anything builds.
git -C "$top" ls-files '*.cpp' '*.h' | (cd "$top" && xargs clang-format --dry-run --Werror)

echo "== plain build"
build "$top/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir "$top/build/test" -j "$jobs" --timeout 600
echo "== the mixer's plain loops"
ORVEL_MIXER_PLAIN=1 ctest --test-dir "$top/build/test" -j "$jobs" --timeout 600 -L 'mixer|dsound'

# As root, permission bits stop no write or read, so the read-only (and write-only) cases skip
# themselves above; run them once more as an unprivileged user, where they mean something.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  echo "== read-only file cases as an unprivileged user"
  as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/tmp)
  for t in files/files_tests profile/profile_tests core/core_tests; do
    bin="$top/build/test/tests/$t"
    if ! "${as_nobody[@]}" test -x "$bin"; then
      echo "(skipped: the build folder is not open to other users)"
      break
    fi
    (cd /tmp && "${as_nobody[@]}" "$bin" --gtest_filter='*ReadOnly*:*WithoutWriteAccess*:*WithoutReadAccess*' --gtest_brief=1)
  done
fi

echo "== the Debian package: built, linted, installed into a clean root"
ORVEL_JOBS=$jobs "$top/scripts/test-package.sh"

echo "== address + undefined sanitizers"
build "$top/build/asan" -DCMAKE_BUILD_TYPE=Debug -DORVEL_SANITIZE=address -DORVEL_BUILD_BENCHMARKS=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS=suppressions=$top/tests/lsan.supp:print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$top/build/asan" -j "$jobs" --timeout 900
echo "== address + undefined sanitizers, the mixer's plain loops"
ORVEL_MIXER_PLAIN=1 ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS=suppressions=$top/tests/lsan.supp:print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$top/build/asan" -j "$jobs" --timeout 900 -L 'mixer|dsound'

echo "== fuzzing: the song interpreter, then the song checker, the voice, settings and code page readers, each for a bounded time"
# The whole project is built here, so clang compiles every library, not only the fuzzed ones.
CC=clang CXX=clang++ cmake -S "$top" -B "$top/build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORVEL_SANITIZE=address -DORVEL_BUILD_FUZZ=ON -DORVEL_BUILD_UI=OFF -DORVEL_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$top/build/fuzz" -j "$jobs"
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
fuzz() {  # fuzz TARGET SECONDS
  local target=$1 seconds=$2
  "$top/tests/fuzz/make-seeds.sh" "$target" "$corpus/$target"
  echo "-- $target"
  "$top/build/fuzz/tests/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=2048 \
    -print_final_stats=0 "$corpus/$target" 2>&1 | tail -n 3
}
fuzz sequencer_fuzz 30
for target in check_fuzz riff_voice_fuzz load_voice_fuzz profile_fuzz codepage_fuzz; do
  fuzz "$target" 20
done

echo "== thread sanitizer"
build "$top/build/tsan" -DCMAKE_BUILD_TYPE=Debug -DORVEL_SANITIZE=thread -DORVEL_BUILD_BENCHMARKS=OFF -DORVEL_BUILD_UI=OFF
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir "$top/build/tsan" -j "$jobs" --timeout 900 -L threads

echo "== the Windows build under Wine"
ORVEL_JOBS=$jobs "$top/scripts/test-windows.sh" "$top/build/test"
