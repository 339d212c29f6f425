#!/usr/bin/env bash
# The Windows stage of scripts/test.sh: the program cross-built for 64-bit Windows with MinGW-w64
# and tested under Wine, every service started here in temporary folders of its own and ended
# again. Needs the packages of ensure-deps.sh test, and the Linux build in build/test (the traces
# and the renders are compared with it).
#   test-windows.sh [LINUX_BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
linux_build=${1:-$top/build/test}
# Made absolute: the trace comparison runs the Linux program from a folder of its own.
[ -d "$linux_build" ] || { echo "no Linux build folder $linux_build" >&2; exit 1; }
linux_build=$(cd "$linux_build" && pwd)
win_build=$top/build/windows
jobs=${ORVEL_JOBS:-$(nproc)}
started=$SECONDS

skip() { echo "(Windows stage skipped: $*)"; exit 0; }
command -v x86_64-w64-mingw32-g++-posix >/dev/null || skip "no MinGW-w64 cross compiler (g++-mingw-w64-x86-64)"
command -v x86_64-w64-mingw32-windres >/dev/null || skip "no windres (binutils-mingw-w64-x86-64)"
wine=$(command -v wine || command -v wine64 || true)
[ -n "$wine" ] || skip "no Wine (wine64)"
[ -x "$linux_build/tools/orvel-render/orvel-render" ] || { echo "no Linux orvel-render in $linux_build" >&2; exit 1; }

echo "== Windows: cross build"
cmake -S "$top" -B "$win_build" -G Ninja --toolchain "$top/cmake/mingw-w64.cmake" --no-warn-unused-cli \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$win_build" -j "$jobs"

# Everything Wine makes lives here and goes at the end: the prefix, the home and runtime folders.
scratch=$(mktemp -d /tmp/orvel-windows-stage-XXXXXX)
export WINEPREFIX=$scratch/prefix HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/run
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
mkdir -p "$WINEPREFIX" "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
xvfb_pid=
cleanup() {
  # Only this prefix's server (and the programs it runs) is ended, and the X server started here.
  WINEPREFIX=$scratch/prefix wineserver -k 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
# The window's tests need a display, and Wine makes no window without one, nor in a prefix whose
# desktop started without one: an X server of the stage's own from the start, on a display number
# it picks itself.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || { echo "Xvfb did not start:" >&2; cat "$scratch/xvfb.log" >&2; exit 1; }
export DISPLAY=:$(head -n 1 "$scratch/display")

echo "== Windows: a fresh Wine prefix"
# One server for every program of the stage, so each start costs little.
wineserver -p
timeout 120 "$top/scripts/wine-run.sh" wineboot -i >/dev/null 2>&1

echo "== Windows: the engine's suites and the window's under Wine"
ctest --test-dir "$win_build" -j 2 --timeout 300 --output-on-failure -L windows

echo "== Windows: orvel-render.exe --trace against the Linux build's"
"$top/scripts/compare-traces.sh" "$linux_build/tools/orvel-render/orvel-render" \
  "$win_build/tools/orvel-render/orvel-render.exe" "$scratch/traces"

echo "== Windows: orvel-render.exe on a song whose name is outside the ANSI code page"
# Wine reads the command line in the locale's encoding: UTF-8 here, so the name arrives whole.
song_dir=$scratch/wide-name
mkdir -p "$song_dir"
printf 'T120 L4 O4 CDE X\r\n[GAB]\r\n' >"$song_dir/café한.mml"
# Standard output byte for byte; the messages on standard error (CR LF lines there) as text.
for mode in --trace --check; do
  (cd "$song_dir" && "$linux_build/tools/orvel-render/orvel-render" $mode "café한.mml") \
    >"$scratch/linux$mode.out" 2>"$scratch/linux$mode.err" || true
  (cd "$song_dir" && LC_ALL=C.UTF-8 timeout 60 "$top/scripts/wine-run.sh" \
    "$win_build/tools/orvel-render/orvel-render.exe" $mode "café한.mml") \
    >"$scratch/windows$mode.out" 2>"$scratch/windows$mode.err" || true
  tr -d '\r' <"$scratch/windows$mode.err" >"$scratch/windows$mode.err.lf"
  if ! cmp -s "$scratch/linux$mode.out" "$scratch/windows$mode.out" || \
     ! cmp -s "$scratch/linux$mode.err" "$scratch/windows$mode.err.lf" || \
     [ ! -s "$scratch/linux$mode.out" ]; then
    echo "orvel-render.exe $mode on café한.mml differs from the Linux build's:" >&2
    diff "$scratch/linux$mode.out" "$scratch/windows$mode.out" | head -20 >&2
    diff "$scratch/linux$mode.err" "$scratch/windows$mode.err.lf" | head -20 >&2
    exit 1
  fi
done
# Rendered to a WAV of the same wide name, with a settings file of a wide name whose channel
# count leaves one of the song's channels out, and at another rate and length: the files are the
# Linux build's, byte for byte (the header, and the data chunk's samples).
printf 'T150 L8 O4 CDEFGAB>C:O3 V80 [CG]4:O5 P30 EGEG:O2 CCCC\r\n' >"$song_dir/four.mml"
printf '[STATUS]\r\nTOTAL_CH=3\r\n' >"$song_dir/設定é.ini"
render_case() {  # song, output, arguments...
  local song=$1 out=$2
  shift 2
  (cd "$song_dir" && "$linux_build/tools/orvel-render/orvel-render" "$@" -o linux.wav "$song") \
    2>/dev/null
  (cd "$song_dir" && LC_ALL=C.UTF-8 timeout 120 "$top/scripts/wine-run.sh" \
    "$win_build/tools/orvel-render/orvel-render.exe" "$@" -o "$out" "$song") 2>/dev/null
  if [ ! -s "$song_dir/linux.wav" ] || ! cmp -s "$song_dir/linux.wav" "$song_dir/$out"; then
    echo "orvel-render.exe $* -o $out $song differs from the Linux build's render:" >&2
    cmp "$song_dir/linux.wav" "$song_dir/$out" >&2 || true
    exit 1
  fi
  rm -f "$song_dir/linux.wav" "$song_dir/$out"
}
render_case "café한.mml" "café한.wav"
render_case "café한.mml" "café한.wav" --rate 96000 --loops 1 --fade 2
render_case "four.mml" "four한.wav" --ini "設定é.ini" --seconds 4
# The settings file is read: without it a fourth channel sounds, and the render differs.
(cd "$song_dir" && "$linux_build/tools/orvel-render/orvel-render" --seconds 4 -o all.wav four.mml \
  && "$linux_build/tools/orvel-render/orvel-render" --ini "設定é.ini" --seconds 4 -o three.wav four.mml) \
  2>/dev/null
if cmp -s "$song_dir/all.wav" "$song_dir/three.wav"; then
  echo "the settings file's channel count made no difference to the render" >&2
  exit 1
fi
# A conversion written to a wide name.
printf 'PLAY "T180 O3 L8 CDEFG"\r\n' >"$song_dir/tüne한.bas"
(cd "$song_dir" && "$linux_build/tools/orvel-render/orvel-render" --convert auto "tüne한.bas" \
  -o linux.mml && LC_ALL=C.UTF-8 timeout 60 "$top/scripts/wine-run.sh" \
  "$win_build/tools/orvel-render/orvel-render.exe" --convert auto "tüne한.bas" -o "tüne한.mml") \
  2>/dev/null
if [ ! -s "$song_dir/linux.mml" ] || ! cmp -s "$song_dir/linux.mml" "$song_dir/tüne한.mml"; then
  echo "orvel-render.exe --convert -o tüne한.mml differs from the Linux build's" >&2
  exit 1
fi
# Its help offers what this build does: WAV files, at a rate of choice; FLAC and Ogg are not.
help=$(LC_ALL=C.UTF-8 "$top/scripts/wine-run.sh" "$win_build/tools/orvel-render/orvel-render.exe" --help)
if ! grep -q -e '--rate' <<<"$help" || ! grep -q -e '-o OUT .*WAV' <<<"$help" ||
   grep -q -e '\.flac or' <<<"$help"; then
  echo "orvel-render.exe --help does not list what this build does:" >&2
  echo "$help" >&2
  exit 1
fi

echo "== Windows: orvel.exe as a person uses it, under Wine"
# A GoogleTest of the Linux build that starts its own X server, sound server and Wine prefix;
# without the program's path its cases skip, so here a skipped case fails the stage.
e2e=$linux_build/tests/e2e/wine_e2e_tests
if [ -x "$e2e" ]; then
  ORVEL_WINDOWS_PROGRAM=$win_build/app/win32/orvel.exe \
    ORVEL_WINDOWS_CONTRACT_TESTS=$win_build/tests/win32/wasapi_contract_tests.exe timeout 300 "$e2e" \
    | tee "$scratch/wine-e2e.log"
  if grep -q '^\[  SKIPPED \]' "$scratch/wine-e2e.log"; then
    echo "orvel.exe under Wine: cases skipped" >&2
    exit 1
  fi
else
  echo "(skipped: $linux_build has no window build, which the test is part of)"
fi

echo "== Windows stage: $((SECONDS - started)) s"
