#include "app/ui/TextExchange.h"

#include <string>

#include "platform/codepage/CodePage932.h"

QString ControlTextFromBytes(std::string_view bytes) {
  const std::u16string wide = DecodeCp932(bytes);
  QString text = QString::fromStdU16String(wide);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

ByteString BytesFromControlText(const QString& text) {
  QString withCrLf = text;
  withCrLf.replace(QChar::ParagraphSeparator, QChar('\n'));
  withCrLf.replace(QChar('\n'), QStringLiteral("\r\n"));
  return ByteString(EncodeCp932(withCrLf.toStdU16String()));
}

std::vector<int> DocumentPositionsOfBytes(std::string_view bytes) {
  std::vector<int> positions(bytes.size() + 1, 0);
  int position = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      positions[i] = position;  // the CR is not in the document: it stands at its line's end
      ++i;
      continue;
    }
    const std::size_t length = Cp932CharacterLength(bytes, i);
    for (std::size_t k = 0; k < length; ++k) positions[i + k] = position;
    i += length;
    ++position;
  }
  positions[bytes.size()] = position;
  return positions;
}
