#!/usr/bin/env bash
# Writes a few small seed inputs for one fuzz target into a folder: make-seeds.sh TARGET DIR.
# Each is built here byte by byte, so the corpora need no files of their own.
set -euo pipefail
target=$1
dir=$2
top=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$dir"

# A little-endian 16- and 32-bit number as printf escapes.
le16() { printf '\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)); }
le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) $((($1 >> 24) & 255)); }

# wave CHANNELS RATE BITS DATA_HEX_ESCAPES: a RIFF WAVE voice with a PCM format chunk.
wave() {
  local channels=$1 rate=$2 bits=$3 data=$4
  local align=$((channels * bits / 8))
  local size
  size=$(printf "$data" | wc -c)
  printf "RIFF$(le32 $((36 + size)))WAVEfmt $(le32 16)$(le16 1)$(le16 "$channels")$(le32 "$rate")"
  printf "$(le32 $((rate * align)))$(le16 $align)$(le16 "$bits")data$(le32 "$size")$data"
}

case $target in
  riff_voice_fuzz | load_voice_fuzz)
    # The load fuzzer's first four bytes choose rate, volume, pan and looping.
    prefix=""
    [ "$target" = load_voice_fuzz ] && prefix='\x10\x00\x80\x01'
    { printf "$prefix"; wave 1 44100 16 '\x00\x10\x00\x20\x00\x30\x00\x40\xff\x7f\x00\x80'; } >"$dir/mono16.wav"
    { printf "$prefix"; wave 2 22050 8 '\x80\xff\x00\x80\x40\xc0'; } >"$dir/stereo8.wav"
    { printf "$prefix"; printf "RIFF$(le32 60)WAVEfmt $(le32 16)$(le16 1)$(le16 1)$(le32 8000)$(le32 16000)$(le16 2)$(le16 16)"
      printf "LIST$(le32 4)INFOdata$(le32 100)\x01\x02\x03\x04"; } >"$dir/list-and-cut.wav"
    ;;
  profile_fuzz)
    # Three length bytes (section, key, value), the three, then the file.
    printf '\x06\x08\x01STATUSTOTAL_CH4[STATUS]\r\nTOTAL_CH=2\r\n[VOICE0]\r\n00=bass.wav\r\n' >"$dir/status"
    printf '\x06\x02\x08VOICE001lead.wav[VOICE0]\r\n00=bass.wav\r' >"$dir/lone-cr"
    printf '\x07\x02\x04 VOICE100"a"; settings\n[voice1]\nx = 1\n\n[STATUS]' >"$dir/quoted"
    ;;
  codepage_fuzz)
    head -c 4096 "$top/res/demo.mml" >"$dir/demo" 2>/dev/null || true
    printf '\x81\x60\x82\xa0\x88\xea\xfa\x5c\x87\x54\xb1\xde\x80\xa0\xfd\xff\x81' >"$dir/mixed"
    ;;
  sequencer_fuzz) ;;
  check_fuzz)
    # The channel count byte, then a song.
    { printf '\x06'; cat "$top/res/demo.mml"; } >"$dir/demo"
    printf '\x12; t\r\n[[C]2 V+90 O=20 C32 L30]\x82\xa0\xe3\x81\x82C:::::::::::::::::R' >"$dir/mistakes"
    ;;
  *) echo "make-seeds.sh: no seeds for $target" >&2; exit 2 ;;
esac
