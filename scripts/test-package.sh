#!/usr/bin/env bash
# The Debian package as a user gets it: built (scripts/package.sh), linted, its metadata, desktop
# entry and manual pages validated, then installed with apt-get into a clean Debian root (a
# debootstrap minbase chroot from the archive this machine's apt uses) where orvel-render prints
# its version and renders a song byte for byte as the build machine does, and every library
# orvel needs is found. That proves the package's dependencies complete.
#
# The base system and the packages apt downloads are kept in build/package-root/, so only the
# first run downloads. From nothing this takes about 1.5 minutes on two cores (the release build
# included); a second run about 20 s.
# The chroot is made fresh for each run and removed, its mounts undone, however the run ends.
# The clean root needs root (chroot, mount); as another user that part is skipped, said so.
# ORVEL_JOBS: build jobs (default: every core).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "FAILED: $*" >&2; exit 1; }

deb=$("$top/scripts/package.sh" | tail -n 1)
version=$(dpkg-deb -f "$deb" Version)
echo "-- $(basename "$deb")"

echo "-- lintian"
lint_log=$(mktemp)
trap 'rm -f "$lint_log"' EXIT
status=0
lintian --fail-on error,warning "$deb" >"$lint_log" 2>&1 || status=$?
grep -v '^running with root privileges' "$lint_log" || true
[ "$status" -eq 0 ] || fail "lintian reports errors or warnings"

echo "-- the package's metadata, desktop entry and manual pages"
work=$(mktemp -d)
cache=$top/build/package-root
root=""
mounts=()
cleanup() {
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" || true
  done
  # Only once nothing is mounted below it, and never across into another file system.
  if [ -n "$root" ] && ! grep -q " $root/" /proc/mounts; then
    rm -rf --one-file-system "$root"
  fi
  rm -rf "$work" "$lint_log"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP  # so that a stopped run cleans up too

dpkg-deb -x "$deb" "$work/files"
metainfo=("$work"/files/usr/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net "${metainfo[@]}" || fail "appstreamcli validate"
grep -q "<release version=\"$version\"" "${metainfo[@]}" || fail "the metadata's release is not $version"
desktop-file-validate "$work/files/usr/share/applications/orvel.desktop" || fail "desktop-file-validate"
for page in orvel orvel-render; do
  file=$work/files/usr/share/man/man1/$page.1.gz
  [ -f "$file" ] || fail "no manual page $page(1)"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man --warnings $page(1): $warnings"
done

echo "-- installed into a clean root"
if [ "$(id -u)" -ne 0 ]; then
  echo "(skipped: making and entering a chroot needs root)"
  exit 0
fi
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
# The Debian archive (and its updates and security suites) as this machine's apt is set up.
sources=$(apt-get indextargets --format '$(SITE) $(RELEASE) $(COMPONENT)' \
  'Identifier: Packages' 'Origin: Debian' | sort -u)
mirror=$(awk -v suite="$suite" '$2 == suite { print $1; exit }' <<<"$sources")
[ -n "$mirror" ] || fail "no Debian $suite archive in /etc/apt/sources.list*"
mkdir -p "$cache/archives/partial"
base=$cache/base-$suite.tar
if [ ! -f "$base" ] || [ "$(cat "$base.from" 2>/dev/null)" != "$mirror" ]; then
  echo "(making the base system, once: debootstrap --variant=minbase $suite $mirror)"
  rm -rf --one-file-system "$cache/bootstrap"
  timeout 900 debootstrap --variant=minbase "$suite" "$cache/bootstrap" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
    { tail -n 20 "$cache/debootstrap.log" >&2; fail "debootstrap"; }
  tar -C "$cache/bootstrap" -cf "$base.part" . && mv "$base.part" "$base"
  echo "$mirror" >"$base.from"
  rm -rf --one-file-system "$cache/bootstrap"
fi
root=$(mktemp -d "$cache/root.XXXXXX")
tar -C "$root" -xf "$base"
awk '{ printf "deb %s %s", $1, $2; for (i = 3; i <= NF; i++) printf " %s", $i; print "" }' \
  <<<"$sources" >"$root/etc/apt/sources.list"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc" && mounts+=("$root/proc")
mount --bind "$cache/archives" "$root/var/cache/apt/archives" && mounts+=("$root/var/cache/apt/archives")
cp "$deb" "$root/tmp/"
in_root=(chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8)
timeout 600 "${in_root[@]}" apt-get update -q >"$work/apt.log" 2>&1 || { tail -n 20 "$work/apt.log" >&2; fail "apt-get update"; }
# Without the recommended packages: what Depends names must be enough.
timeout 900 "${in_root[@]}" DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
  "/tmp/$(basename "$deb")" >"$work/apt.log" 2>&1 || { tail -n 20 "$work/apt.log" >&2; fail "apt-get install"; }

said=$("${in_root[@]}" orvel-render --version) || fail "orvel-render --version"
[ "$said" = "orvel-render $version" ] || fail "orvel-render --version says '$said', the package is $version"
echo "$said"
cp "$top/res/demo.mml" "$root/tmp/demo.mml"
"${in_root[@]}" orvel-render --calls 300 -o /tmp/demo.wav /tmp/demo.mml || fail "orvel-render in the clean root"
(cd "$work" && "$top/build/package/tools/orvel-render/orvel-render" --calls 300 -o demo.wav "$top/res/demo.mml")
cmp "$root/tmp/demo.wav" "$work/demo.wav" || fail "the clean root renders other bytes than the build machine"
echo "rendered $(stat -c %s "$root/tmp/demo.wav") bytes, as on the build machine"
# The window needs no display here to show that it could start: its libraries and those of Qt's
# X11 platform plugin are all there.
for binary in /usr/bin/orvel /usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqxcb.so; do
  "${in_root[@]}" test -f "$binary" || fail "$binary is not installed"
  missing=$("${in_root[@]}" ldd "$binary" | grep 'not found' || true)
  [ -z "$missing" ] || fail "the libraries of $binary are not all installed: $missing"
done
# Exec= may quote the launcher; under /usr its path holds nothing escaped.
launcher=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/orvel.desktop" | sed 's/^"\(.*\)"$/\1/')
"${in_root[@]}" test -x "$launcher" || fail "the menu entry starts '$launcher', which is not there"
for file in /usr/share/man/man1/orvel.1.gz /usr/share/man/man1/orvel-render.1.gz \
  /usr/share/bash-completion/completions/orvel-render /usr/share/icons/hicolor/256x256/apps/orvel.png \
  "/usr/share/metainfo/$(basename "${metainfo[0]}")"; do
  "${in_root[@]}" test -f "$file" || fail "$file is not installed"
done
echo "package test passed"
