#pragma once
// Songs written for other players, into our dialect: which dialect a text is, and the converted
// song with what could not be carried over.
#include <optional>
#include <string>
#include <string_view>

#include "convert/ConversionNote.h"

enum class Dialect {
  Ours,    // our own dialect (or nothing recognisable): never converted
  QBasic,  // QBasic / GW-BASIC PLAY
  MmlAt,   // MML@part,part,part;
  Chip,    // chip-driver MML with part letters and headers
};

// The dialect a text is written in. Our own songs give Ours. (convert/Detect.h gives the mark
// that shows it too.)
Dialect DetectDialect(std::string_view text);

// "qbasic", "mmlat", "chip"; nothing for any other name ("auto" is the caller's).
std::optional<Dialect> DialectFromName(std::string_view name);
// The other way round: "qbasic", "mmlat", "chip"; "" for Ours.
const char* DialectOptionName(Dialect dialect);
// The dialect's name as a person knows it: "QBasic PLAY", "MML@", "chip-driver MML".
const char* DialectName(Dialect dialect);

struct Conversion {
  std::string song;  // our dialect, ASCII, CR LF line breaks
  ConversionReport report;
};

// Converts text from the given dialect (Ours gives the text unchanged and no report).
Conversion ConvertSong(std::string_view text, Dialect from);
