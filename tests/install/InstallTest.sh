#!/bin/sh
# Installs the build into a temporary prefix and checks what a desktop user gets: both programs,
# and a menu entry that starts orvel in a folder of its own under the XDG data directory.
# Usage: InstallTest.sh BUILD_DIR
set -eu
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for program in orvel orvel-render; do
  [ -x "$work/prefix/bin/$program" ] || fail "bin/$program is not installed"
done
entry=$work/prefix/share/applications/orvel.desktop
[ -f "$entry" ] || fail "no desktop entry"
launcher=$(sed -n 's/^Exec=//p' "$entry")
[ "$launcher" = "$work/prefix/libexec/orvel/orvel-from-menu" ] || fail "Exec is '$launcher'"
[ -x "$launcher" ] || fail "the launcher is not executable"

# The real program needs a display and a sound device; a stand-in says where it was started.
cat >"$work/prefix/bin/orvel" <<STUB
#!/bin/sh
pwd >"$work/started-in"
STUB
chmod +x "$work/prefix/bin/orvel"

check() {  # check EXPECTED_FOLDER [VAR=VALUE...]: run the launcher from / with that environment
  expected=$1; shift
  rm -f "$work/started-in"
  (cd / && env -i PATH=/usr/bin:/bin HOME="$work/home" "$@" "$launcher") || fail "launcher failed ($*)"
  [ -d "$expected" ] || fail "$expected was not made ($*)"
  [ "$(cat "$work/started-in")" = "$expected" ] || fail "started in $(cat "$work/started-in"), not $expected ($*)"
}
check "$work/home/.local/share/orvel"
check "$work/data/orvel" XDG_DATA_HOME="$work/data"
check "$work/home/.local/share/orvel" XDG_DATA_HOME=relative/data
check "$work/home/.local/share/orvel" XDG_DATA_HOME=
echo "install test passed"
