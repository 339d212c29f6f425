#pragma once
// Marks that a song was written for another MML player: header lines, ';' comments, part letters
// at line starts, BASIC's 'P' pauses, 'MML@', volumes on a 0-15 scale, length additions, ties.
// The checker says once, at the first mark, which dialect it looks like and how to convert it.
// The recognition is the converter's own (convert/Detect.h), so the note names the dialect that
// orvel-render --convert auto converts from, and none where that finds none.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/check/CheckMessages.h"

struct DialectMark {
  const char* dialect = "";  // the name orvel-render --convert takes: qbasic, mmlat, chip
  int32_t begin = 0;         // byte offsets of the mark in the text
  int32_t end = 0;
  std::string message;  // "this looks like ...: ...; orvel-render --convert ... converts it"
};

// One pass over text; none for a song in our own dialect.
std::optional<DialectMark> FindDialectMark(std::string_view text, CheckLanguage language);
