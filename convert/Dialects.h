#pragma once
// One converter per dialect; each reads the whole source and writes our song through the shared
// SongWriter it is given, reporting what it cannot carry over.
#include "convert/ConversionNote.h"
#include "convert/SongWriter.h"
#include "convert/SourceText.h"

// QBasic / GW-BASIC PLAY: a BASIC program's PLAY strings (commas between strings of one
// statement separate voices), or bare PLAY command text.
void ConvertQBasicPlay(const SourceText& source, ConversionReport& report, SongWriter& writer);
// MML@part,part,part; as game players write it.
void ConvertMmlAt(const SourceText& source, ConversionReport& report, SongWriter& writer);
// Chip-driver MML, best effort: part letters at line starts, '#' headers, ';' comments.
void ConvertChipMml(const SourceText& source, ConversionReport& report, SongWriter& writer);
