#pragma once
// Which dialect a text is written in, and the first mark that shows it: the one recognition that
// both the converter (--convert auto, the question on opening a file) and the checker's note use,
// so that the two never name different dialects.
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/Convert.h"

// What a mark is in the dialect it comes from.
enum class DialectMarkKind {
  Pause,       // BASIC's P4: a pause there, pan here
  Play,        // a PLAY statement
  MusicMode,   // MN, ML, MS, MF, MB
  NoteNumber,  // N with a number
  MmlAt,       // MML@
  Header,      // a '#title' line
  Comment,     // a ';' comment
  Part,        // part letters at a line's start
  Volume,      // a volume on a 0-15 scale
  Addition,    // c4+16, c4^8
  Tie,         // &
};

struct DialectEvidence {
  Dialect dialect = Dialect::Ours;  // Ours: no other dialect recognised, nothing below holds
  DialectMarkKind kind = DialectMarkKind::Tie;
  int32_t begin = 0;  // byte offsets of the first mark that shows the dialect
  int32_t end = 0;
  std::string mark;    // its text, "P4", "#title", "c4+16"
  std::string joiner;  // for an addition, its '+' or '^'
};

// One pass over text. DetectDialect(text) is its dialect.
DialectEvidence FindDialectEvidence(std::string_view text);
