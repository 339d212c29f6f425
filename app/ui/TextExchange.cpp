#include "app/ui/TextExchange.h"

#include "app/core/ControlTextExchange.h"
#include "platform/codepage/CodePage932.h"

QString ControlTextFromBytes(std::string_view bytes) {
  return QString::fromStdU16String(ControlTextOfBytes(bytes, ControlLineBreak::lineFeed));
}

ByteString BytesFromControlText(const QString& text) {
  return BytesOfControlText(text.toStdU16String(), ControlLineBreak::lineFeed);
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
