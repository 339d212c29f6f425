#include "convert/OpenConverted.h"

OpenedSong OpenSongBytes(std::string_view bytes, const std::function<OpenAnswer(Dialect)>& ask) {
  OpenedSong opened;
  const Dialect dialect = DetectDialect(bytes);
  const OpenAnswer answer = dialect == Dialect::Ours ? OpenAnswer::AsIs : ask(dialect);
  if (answer == OpenAnswer::Cancel) return opened;
  opened.open = true;
  if (answer == OpenAnswer::AsIs) {
    opened.text = std::string(bytes);
    return opened;
  }
  Conversion conversion = ConvertSong(bytes, dialect);
  opened.text = std::move(conversion.song);
  opened.report = std::move(conversion.report);
  opened.convertedFrom = dialect;
  return opened;
}
