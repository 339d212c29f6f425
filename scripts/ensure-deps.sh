#!/usr/bin/env bash
# Installs the Debian packages that are missing, and only those.
#   ensure-deps.sh run      what building and running the program needs
#   ensure-deps.sh package  that, and what scripts/package.sh needs to make the Debian package
#   ensure-deps.sh test     all that, and what the tests, sanitizers, fuzzing, benchmarks and the
#                           package's checks need
set -euo pipefail
run_packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-translations-l10n
  libsdl2-dev libpulse-dev libsndfile1-dev
  fonts-ipafont-gothic
  scdoc
)
package_packages=(
  dpkg-dev file
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool
  pulseaudio pulseaudio-utils
  clang libclang-rt-14-dev clang-format
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest
  wine wine64 fonts-wine
  locales imagemagick
  libsoxr-dev libsamplerate0-dev libxcb1-dev
  lintian debootstrap appstream desktop-file-utils man-db bash-completion
)
case "${1:-test}" in
  run) packages=("${run_packages[@]}") ;;
  package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 run|package|test" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}" >&2
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
