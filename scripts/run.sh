#!/usr/bin/env bash
# Builds the program (installing what is missing) and starts it in the current directory,
# where it keeps Orvel.ini and Orvel.mml.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/ensure-deps.sh"
cmake -S "$top" -B "$top/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DORVEL_BUILD_TESTS=OFF -DORVEL_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$top/build/release" --target orvel
exec "$top/build/release/app/ui/orvel"
