#include "convert/Convert.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "convert/Dialects.h"
#include "convert/SourceText.h"

std::optional<Dialect> DialectFromName(std::string_view name) {
  if (name == "qbasic") return Dialect::QBasic;
  if (name == "mmlat") return Dialect::MmlAt;
  if (name == "chip") return Dialect::Chip;
  return std::nullopt;
}

const char* DialectOptionName(Dialect dialect) {
  switch (dialect) {
    case Dialect::QBasic:
      return "qbasic";
    case Dialect::MmlAt:
      return "mmlat";
    case Dialect::Chip:
      return "chip";
    case Dialect::Ours:
      break;
  }
  return "";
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
