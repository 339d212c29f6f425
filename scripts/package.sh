#!/usr/bin/env bash
# Builds the Debian package build/package/orvel_VERSION_amd64.deb (installs with
# `apt-get install ./orvel_*.deb`) and prints its path. A release build of its own, prefix /usr;
# the run dependencies are computed from the binaries by dpkg-shlibdeps.
# ORVEL_JOBS: build jobs (default: every core).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/ensure-deps.sh" package
out=$top/build/package
# Debian's hardening flags (fortified libc calls, read-only relocations bound at start), as its
# own packages are built; -g left out, since the package's binaries are stripped.
cd "$top"
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1" | sed 's/\(^\| \)-g\( \|$\)/ /'; }
cmake -S "$top" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_C_FLAGS="$(flags CPPFLAGS) $(flags CFLAGS)" -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" \
  -DORVEL_BUILD_TESTS=OFF -DORVEL_BUILD_BENCHMARKS=OFF -DORVEL_DEBIAN_DOCS=ON >/dev/null
cmake --build "$out" -j "${ORVEL_JOBS:-$(nproc)}"
rm -f "$out"/orvel_*.deb
# A umask that lets others read keeps the package's files and folders at 644 and 755.
(cd "$out" && umask 022 && cpack -G DEB >/dev/null)
ls "$out"/orvel_*_amd64.deb
