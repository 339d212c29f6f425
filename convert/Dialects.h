#pragma once
// One converter per dialect; each reads the whole source and writes our song through the shared
// SongWriter, reporting what it cannot carry over.
#include <string>

#include "convert/ConversionNote.h"
#include "convert/SourceText.h"

// QBasic / GW-BASIC PLAY: a BASIC program's PLAY strings (commas between strings of one
// statement separate voices), or bare PLAY command text.
std::string ConvertQBasicPlay(const SourceText& source, ConversionReport& report);
// MML@part,part,part; as game players write it.
std::string ConvertMmlAt(const SourceText& source, ConversionReport& report);
// Chip-driver MML, best effort: part letters at line starts, '#' headers, ';' comments.
std::string ConvertChipMml(const SourceText& source, ConversionReport& report);
