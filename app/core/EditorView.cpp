#include "app/core/EditorView.h"

#include <algorithm>

#include "app/core/PlayRegion.h"
#include "platform/codepage/CodePage932.h"

int LineNumberDigits(int lineCount) {
  int digits = 1;
  for (int count = std::max(1, lineCount); count >= 10; count /= 10) ++digits;
  return std::max(digits, 2);
}

LineNumberRange VisibleLineNumbers(int firstVisibleLine, int shownLines, int lineCount) {
  const int first = std::max(firstVisibleLine, 0);
  if (shownLines <= 0 || first >= lineCount) return {first + 1, first};
  // A line only partly in view at the bottom still gets its number.
  return {first + 1, std::min(first + shownLines, lineCount)};
}

std::vector<FindingEntry> FindingEntries(const ConversionReport& report, std::string_view song,
                                         const std::vector<SongDiagnostic>& diagnostics) {
  std::vector<FindingEntry> entries;
  entries.reserve(report.size() + diagnostics.size());
  for (const ConversionNote& note : report) {
    entries.push_back({std::to_string(note.line) + ":" + std::to_string(note.column),
                       ConversionMessage(note, MessageLanguage::Japanese), true, -1});
  }
  // One walk over the text: the diagnostics come in text order, a stray one out of order
  // starts the walk again.
  std::size_t at = 0;
  int line = 1;
  int column = 1;
  for (const SongDiagnostic& d : diagnostics) {
    const std::size_t offset =
        std::min(static_cast<std::size_t>(std::max(d.begin, 0)), song.size());
    if (offset < at) {
      at = 0;
      line = 1;
      column = 1;
    }
    while (at < offset) {
      if (song[at] == '\r' || song[at] == '\n') {
        at += song[at] == '\r' && at + 1 < song.size() && song[at + 1] == '\n' ? 2 : 1;
        ++line;
        column = 1;
      } else {
        at += Cp932CharacterLength(song, at);
        ++column;
      }
    }
    entries.push_back(
        {std::to_string(line) + ":" + std::to_string(column), d.message, false, d.begin});
  }
  return entries;
}

std::int32_t FollowedNoteOffset(const char* song, std::int32_t size, std::int32_t cursorByte,
                                const std::array<std::int32_t, 16>& noteOffsets,
                                std::int32_t drivenChannels) {
  if (song == nullptr || size < 0) return -1;
  std::int32_t channel = ChannelOfOffset(song, std::clamp(cursorByte, 0, size));
  if (channel < 0 || channel >= drivenChannels || channel >= 16) channel = 0;
  const std::int32_t note = noteOffsets[static_cast<std::size_t>(channel)];
  return note >= 0 && note < size ? note : -1;
}

std::optional<int> FollowTopLine(int noteLine, int firstVisibleLine, int shownLines) {
  const int shown = std::max(shownLines, 1);
  if (noteLine >= firstVisibleLine && noteLine < firstVisibleLine + shown) return std::nullopt;
  return std::max(noteLine - shown / 3, 0);
}
