#!/usr/bin/env bash
# What the install gives the desktop's tools beside the programs, checked in a temporary prefix:
# the manual pages show without warnings and name every option orvel-render has, the software-
# centre metadata and the menu entry validate, the metadata's release is the program's version,
# and bash completes orvel-render's options and, after each, the files it takes.
# Usage: DesktopFilesTest.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null
share=$work/prefix/share
render=$work/prefix/bin/orvel-render

# Every option the help lists, e.g. "--calls" and "-o", and --help itself.
options=$("$render" --help | sed -n 's/^  \(-[-a-z]*\).*/\1/p')
[ -n "$options" ] || fail "orvel-render --help lists no option"
options="$options --help"

for page in orvel orvel-render; do
  file=$share/man/man1/$page.1.gz
  [ -f "$file" ] || fail "no manual page $page(1)"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man --warnings $page(1): $warnings"
done
shown=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$share/man/man1/orvel-render.1.gz" 2>/dev/null | col -b)
for option in $options; do
  grep -q -- "^ *$option\b" <<<"$shown" || fail "orvel-render(1) does not describe $option"
done

metainfo=("$share"/metainfo/*.metainfo.xml)
[ -f "${metainfo[0]}" ] || fail "no metainfo file"
appstreamcli validate --no-net "${metainfo[@]}" >"$work/validate.log" 2>&1 ||
  fail "appstreamcli validate: $(cat "$work/validate.log")"
version=$("$render" --version | sed 's/^orvel-render //')
grep -q "<release version=\"$version\"" "${metainfo[@]}" || fail "the metadata's release is not $version"
desktop-file-validate "$share/applications/orvel.desktop" || fail "desktop-file-validate"

# Completion as bash does it: the words so far, the function's answer in COMPREPLY.
completion=$share/bash-completion/completions/orvel-render
[ -f "$completion" ] || fail "no bash completion"
mkdir "$work/songs" "$work/songs/folder"
touch "$work/songs/"{a.mml,b.MML,c.wav,d.flac,e.ogg,f.txt,g.ini,h.oga}
complete_words() {  # complete_words WORD... : the completions of the last word, sorted, one a line
  # The options come from orvel-render --help, as bash finds the program.
  (cd "$work/songs" && PATH=$work/prefix/bin:$PATH bash --norc --noprofile -c '
    source /usr/share/bash-completion/bash_completion
    source "$0"
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    _orvel_render orvel-render "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}" | sort' "$completion" orvel-render "$@")
}
expect() {  # expect "EXPECTED LINES" WORD...
  local expected=$1; shift
  local got
  got=$(complete_words "$@")
  [ "$got" = "$expected" ] ||
    fail "completing '$*': got [$(tr '\n' ' ' <<<"$got")], expected [$(tr '\n' ' ' <<<"$expected")]"
}
expect "$(tr ' ' '\n' <<<"$options" | sed '/^$/d' | sort)" -
expect $'--channels\n--check' --ch
expect $'--version' --v
expect $'c.wav\nd.flac\ne.ogg\nfolder\nh.oga' -o ''
expect $'folder\ng.ini' --ini ''
expect $'a.mml\nb.MML\nfolder' --trace ''
expect '' --rate ''
echo "desktop files test passed"
