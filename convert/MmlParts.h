#pragma once
// The commands that MML@ and chip-driver MML share (t, l, o, v 0-15, n, r, notes, dots, ties,
// '>' up and '<' down), read from one part's stream into the writer. Chip-driver MML adds loops,
// '^' length additions and commands that have no counterpart here.
#include "convert/ConversionNote.h"
#include "convert/SongWriter.h"
#include "convert/SourceText.h"

struct MmlFlavour {
  bool chip = false;       // loops, '^', '@' and friends; commands are lower case
  int32_t noteZeroOctave;  // the octave whose C the 'n' numbers count from (n0)
};

void RunMmlPart(const SourceText& source, ConversionReport& report, SongWriter& writer,
                const CommandStream& stream, const MmlFlavour& flavour);
