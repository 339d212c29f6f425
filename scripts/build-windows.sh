#!/usr/bin/env bash
# Cross-builds the Windows programs (64-bit, MinGW-w64) into one folder a Windows user can copy:
# build/orvel-windows/. They are linked statically and need no DLL beyond Windows' own.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/ensure-deps.sh" test
cmake -S "$top" -B "$top/build/windows-release" -G Ninja --toolchain "$top/cmake/mingw-w64.cmake" \
  --no-warn-unused-cli -DCMAKE_BUILD_TYPE=Release -DORVEL_BUILD_TESTS=OFF >/dev/null
cmake --build "$top/build/windows-release" -j "$(nproc)"
rm -rf "$top/build/orvel-windows"
cmake --install "$top/build/windows-release" --prefix "$top/build/orvel-windows" --strip >/dev/null
echo "Windows programs in $top/build/orvel-windows:"
ls "$top/build/orvel-windows"
