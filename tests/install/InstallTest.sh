#!/bin/sh
# Installs the build into a temporary prefix and checks what a desktop user gets: both programs,
# and a menu entry that starts orvel in a folder of its own under the XDG data directory.
# Usage: InstallTest.sh BUILD_DIR
set -eu
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

# A prefix with a space in it, as a user's folder may have.
prefix="$work/my prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for program in orvel orvel-render; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed"
done
entry=$prefix/share/applications/orvel.desktop
[ -f "$entry" ] || fail "no desktop entry"
# Exec= read as a desktop reads it: the value's escapes first, then one argument in double quotes
# whose backslash escapes are undone; it must be the launcher and nothing else.
exec_line=$(sed -n 's/^Exec=//p' "$entry")
launcher=$(printf '%s' "$exec_line" | awk '{
  v = ""; for (i = 1; i <= length($0); i++) { c = substr($0, i, 1)
    if (c == "\\") { i++; c = substr($0, i, 1); if (c == "s") c = " " } v = v c }
  if (substr(v, 1, 1) != "\"" || substr(v, length(v), 1) != "\"") exit 1
  a = ""; for (i = 2; i < length(v); i++) { c = substr(v, i, 1)
    if (c == "\\") { i++; c = substr(v, i, 1) } else if (c == "\"") exit 1
    a = a c }
  gsub(/%%/, "%", a); printf "%s", a }') || fail "Exec is not one quoted argument: '$exec_line'"
[ "$launcher" = "$prefix/libexec/orvel/orvel-from-menu" ] || fail "Exec is '$exec_line'"
[ -x "$launcher" ] || fail "the launcher is not executable"

# The real program needs a display and a sound device; a stand-in says where it was started.
cat >"$prefix/bin/orvel" <<STUB
#!/bin/sh
pwd >"$work/started-in"
STUB
chmod +x "$prefix/bin/orvel"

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
