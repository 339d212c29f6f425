#include "convert/Convert.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "convert/Dialects.h"
#include "convert/SourceText.h"

namespace {

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool HasMmlAt(std::string_view text) {
  for (std::size_t i = 0; i + 4 <= text.size(); ++i) {
    if (Upper(text[i]) == 'M' && Upper(text[i + 1]) == 'M' && Upper(text[i + 2]) == 'L' &&
        text[i + 3] == '@')
      return true;
  }
  return false;
}

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '$'; }

// A PLAY statement with a written string: PLAY "..." (BASIC programs).
bool HasPlayStatement(std::string_view text) {
  for (std::size_t i = 0; i + 4 <= text.size(); ++i) {
    if (Upper(text[i]) != 'P' || Upper(text[i + 1]) != 'L' || Upper(text[i + 2]) != 'A' ||
        Upper(text[i + 3]) != 'Y')
      continue;
    if (i > 0 && IsNameChar(text[i - 1])) continue;
    std::size_t j = i + 4;
    while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
    if (j < text.size() && text[j] == '"') return true;
    // PLAY NAME$: a string variable
    std::size_t k = j;
    while (k < text.size() && std::isalnum(static_cast<unsigned char>(text[k])) != 0) ++k;
    if (k > j && k < text.size() && text[k] == '$' &&
        std::isalpha(static_cast<unsigned char>(text[j])) != 0)
      return true;
  }
  return false;
}

struct LineMarks {
  int headers = 0;          // "#title ..." lines
  int partLines = 0;        // "A t120 o4 ..." lines
  int comments = 0;         // lines starting with ';'
  int separators = 0;       // lines that are ':' alone: our channel breaks
  bool basicModes = false;  // MN, ML, MS, MF, MB
};

LineMarks Marks(std::string_view text) {
  LineMarks marks;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = start;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    const std::string_view line = text.substr(start, end - start);
    std::size_t first = 0;
    while (first < line.size() && (line[first] == ' ' || line[first] == '\t')) ++first;
    if (!line.empty() && line[0] == '#' && line.size() > 1 &&
        std::isalpha(static_cast<unsigned char>(line[1])) != 0) {
      ++marks.headers;
    } else if (first < line.size() && line[first] == ';') {
      ++marks.comments;
    } else if (line.substr(first).find_first_not_of(" \t") != std::string_view::npos &&
               line[first] == ':' &&
               line.find_first_not_of(" \t:", first) == std::string_view::npos) {
      ++marks.separators;
    } else {
      // Capitals, a blank, then a lower-case command with its number ('t', 'o', 'l', 'v', '@').
      std::size_t k = 0;
      while (k < line.size() && std::isupper(static_cast<unsigned char>(line[k])) != 0) ++k;
      if (k > 0 && k <= 8 && k < line.size() && (line[k] == ' ' || line[k] == '\t')) {
        for (std::size_t m = k; m + 1 < line.size(); ++m) {
          const char c = line[m];
          if ((c == 't' || c == 'o' || c == 'l' || c == 'v' || c == '@') &&
              std::isdigit(static_cast<unsigned char>(line[m + 1])) != 0) {
            ++marks.partLines;
            break;
          }
        }
      }
    }
    for (std::size_t m = 0; m + 1 < line.size(); ++m) {
      if (Upper(line[m]) != 'M') continue;
      const char next = Upper(line[m + 1]);
      const bool before = m == 0 || !std::isalpha(static_cast<unsigned char>(line[m - 1]));
      if (before && (next == 'N' || next == 'L' || next == 'S' || next == 'F' || next == 'B') &&
          (m + 2 >= line.size() || !std::isalpha(static_cast<unsigned char>(line[m + 2])) ||
           std::string_view("ABCDEFGLNOPT<>").find(Upper(line[m + 2])) != std::string_view::npos)) {
        marks.basicModes = true;
      }
    }
    start = end + 1;
  }
  return marks;
}

}  // namespace

Dialect DetectDialect(std::string_view text) {
  if (HasMmlAt(text)) return Dialect::MmlAt;
  if (HasPlayStatement(text)) return Dialect::QBasic;
  const LineMarks marks = Marks(text);
  if (marks.separators > 0) return Dialect::Ours;
  if (marks.headers > 0 || marks.partLines >= 2 || (marks.partLines == 1 && marks.comments > 0)) {
    return Dialect::Chip;
  }
  if (marks.basicModes) return Dialect::QBasic;
  return Dialect::Ours;
}

std::optional<Dialect> DialectFromName(std::string_view name) {
  if (name == "qbasic") return Dialect::QBasic;
  if (name == "mmlat") return Dialect::MmlAt;
  if (name == "chip") return Dialect::Chip;
  return std::nullopt;
}

const char* DialectName(Dialect dialect) {
  switch (dialect) {
    case Dialect::QBasic:
      return "QBasic PLAY";
    case Dialect::MmlAt:
      return "MML@";
    case Dialect::Chip:
      return "chip-driver MML";
    case Dialect::Ours:
      break;
  }
  return "Orvel MML";
}

Conversion ConvertSong(std::string_view text, Dialect from) {
  Conversion conversion;
  if (from == Dialect::Ours) {
    conversion.song = std::string(text);
    return conversion;
  }
  const SourceText source(text);
  auto run = [&](int32_t scale, Conversion& into) {
    SongWriter writer(source, into.report, scale);
    switch (from) {
      case Dialect::QBasic:
        ConvertQBasicPlay(source, into.report, writer);
        break;
      case Dialect::MmlAt:
        ConvertMmlAt(source, into.report, writer);
        break;
      case Dialect::Chip:
        ConvertChipMml(source, into.report, writer);
        break;
      case Dialect::Ours:
        break;
    }
    into.song = writer.Finish();
    return writer;
  };
  // Notes shorter than a tick each take a whole one, and the onsets after them fall behind: then
  // the song is written at twice (or four times) the tempo, as long as our clock reaches it.
  SongWriter first = run(1, conversion);
  double late = first.MostLate();
  std::size_t lateAt = first.MostLateOffset();
  for (int32_t scale = 2; scale <= 4 && late > 1.0 + 1e-9; scale *= 2) {
    Conversion finer;
    const SongWriter writer = run(scale, finer);
    if (writer.TempoHeld()) break;
    conversion = std::move(finer);
    late = writer.MostLate();
    lateAt = writer.MostLateOffset();
  }
  if (late > 1.0 + 1e-9) {
    source.Report(conversion.report, lateAt, res::ConvertText::NotesTooShort,
                  {std::to_string(static_cast<int64_t>(std::ceil(late - 1e-9)))});
  }
  std::stable_sort(conversion.report.begin(), conversion.report.end(),
                   [](const ConversionNote& a, const ConversionNote& b) {
                     return a.line != b.line ? a.line < b.line : a.column < b.column;
                   });
  return conversion;
}
