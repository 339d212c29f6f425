#!/usr/bin/env bash
# Runs a Windows program under Wine, with the address space laid out as on every run: with
# randomisation, about one start in a few hundred fails before the program runs ("failed to map
# the shared user data", exit status 1, nothing printed), which would fail a test at random.
#   wine-run.sh PROGRAM.exe [arguments...]
set -euo pipefail
wine=${ORVEL_WINE:-$(command -v wine || command -v wine64)}
# Debian's wine wrapper only adds a hint about the 32-bit Wine; the 64-bit loader is used direct.
[ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64 && export WINELOADER=/usr/lib/wine/wine64
exec setarch "$(uname -m)" -R "$wine" "$@"
