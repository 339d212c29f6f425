#!/usr/bin/env bash
# Traces songs with two builds of orvel-render and requires the same bytes from both: the table
# of songs (the regression songs, the demo song) with every option that changes a trace, then a
# few hundred random songs, the same ones on every run.
#   compare-traces.sh REFERENCE_RENDER OTHER_RENDER WORK_DIR
# OTHER_RENDER may be a Windows program; it is then run through Wine.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
reference=$1 other=$2 work=$3
mkdir -p "$work"
run_other=("$other")
case "$other" in *.exe) run_other=("$top/scripts/wine-run.sh" "$other") ;; esac

compared=0
failed=0
compare() {  # compare NAME SONG [options...]
  local name=$1 song=$2; shift 2
  local status=0 other_status=0
  "$reference" --trace "$@" "$song" >"$work/$name.linux" 2>"$work/$name.linux.err" || status=$?
  "${run_other[@]}" --trace "$@" "$song" >"$work/$name.other" 2>"$work/$name.other.err" || other_status=$?
  compared=$((compared + 1))
  if [ "$status" -ne "$other_status" ] || ! cmp -s "$work/$name.linux" "$work/$name.other"; then
    failed=$((failed + 1))
    echo "DIFFERS: $name ($song $*): exit status $status and $other_status"
    diff "$work/$name.linux" "$work/$name.other" | head -n 5 || true
  fi
}

songs=("$top/res/demo.mml" "$top"/tests/regression/songs/*.mml)
for song in "${songs[@]}"; do
  name=$(basename "$song" .mml)
  compare "$name" "$song"
  compare "$name-calls" "$song" --calls 700
  for channels in 1 3 16 17; do compare "$name-ch$channels" "$song" --channels "$channels"; done
done

# A settings file named bare, as a person in its folder names it: it must be the one read (the
# profile functions would look for a bare name in the Windows folder).
mkdir -p "$work/ini"
printf '[STATUS]\r\nTOTAL_CH=2\r\n' >"$work/ini/Orvel.ini"
pushd "$work/ini" >/dev/null
compare "demo-ini" "$top/res/demo.mml" --ini Orvel.ini
popd >/dev/null

# Random songs from a fixed seed: MML letters, numbers and signs, line ends, loops, and bytes of
# code page 932 (lead bytes whose trail byte is a letter or 0x5C too).
RANDOM=1309
alphabet=(C D E F G A B R c d e f g a b r O K L Q V P T o l q v p t '<' '>' '[' ']' ':' '=' '+' '-'
          '#' . 0 1 2 3 4 5 6 7 8 9 ' ' $'\r\n' $'\x83\x5c' $'\x95\x5c' $'\x82\xa0' $'\x81\x60' $'\xff')
for ((i = 0; i < 300; i++)); do
  song=""
  for ((n = RANDOM % 200; n > 0; n--)); do song+=${alphabet[RANDOM % ${#alphabet[@]}]}; done
  printf '%s' "$song" >"$work/random-$i.mml"
  compare "random-$i" "$work/random-$i.mml" --calls 1500 --channels $((RANDOM % 19 - 1))
done
echo "$compared traces compared, $failed differ"
[ "$failed" -eq 0 ]
