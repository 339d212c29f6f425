#!/usr/bin/env bash
# Builds the program and its renderer (installing only what they need) and starts the program in
# the current directory, where it keeps Orvel.ini and Orvel.mml. orvel-render is then in
# build/release/tools/orvel-render/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/ensure-deps.sh" run
cmake -S "$top" -B "$top/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DORVEL_BUILD_TESTS=OFF -DORVEL_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$top/build/release" --target orvel orvel-render
exec "$top/build/release/app/ui/orvel"
