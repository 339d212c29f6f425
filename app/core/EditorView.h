#pragma once
// What both windows decide about the song editor's view beyond its text: the line numbers in a
// margin on its left, the checker's findings as a list below it, and following the playing note.
// The windows measure their editor (lines in view, the first one shown) and draw; these say what.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/check/SongCheck.h"
#include "convert/ConversionNote.h"

// How many digits the margin makes room for with lineCount lines: the largest number's, and at
// least two, so that the margin does not widen as a short song grows past line 9.
int LineNumberDigits(int lineCount);

// The line numbers (1-based, first to last) beside the lines in view, when the editor shows
// shownLines lines from the 0-based firstVisibleLine of its lineCount lines. Empty (last < first)
// when no line is in view.
struct LineNumberRange {
  int first = 1;
  int last = 0;
  bool operator==(const LineNumberRange&) const = default;
};
LineNumberRange VisibleLineNumbers(int firstVisibleLine, int shownLines, int lineCount);

// One line of the findings list: what a conversion on opening could not carry over (its place
// in the file converted, so a click goes nowhere), then the checker's findings of song (the text
// checked) in text order, each at its line and column as the editor counts them: code page 932
// characters, lines ending at CR LF, CR or LF.
struct FindingEntry {
  std::string place;    // "line:column", ASCII
  std::string message;  // code page 932
  bool converted = false;
  std::int32_t offset = -1;  // the byte of the song a click puts the cursor on; -1: none
  bool operator==(const FindingEntry&) const = default;
};
std::vector<FindingEntry> FindingEntries(const ConversionReport& report, std::string_view song,
                                         const std::vector<SongDiagnostic>& diagnostics);

// The byte of the song where the note of the cursor's channel begins (the first channel when the
// cursor's is not driven); -1 while that channel has read no note yet or the place is outside
// the song. song is the text that plays, size its length in bytes.
std::int32_t FollowedNoteOffset(const char* song, std::int32_t size, std::int32_t cursorByte,
                                const std::array<std::int32_t, 16>& noteOffsets,
                                std::int32_t drivenChannels);

// The first line to show so that the 0-based noteLine is in view, a third of the way down; none
// when it is in view already (the view does not move under a reader who is keeping up).
std::optional<int> FollowTopLine(int noteLine, int firstVisibleLine, int shownLines);
