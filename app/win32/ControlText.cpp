#include "app/win32/ControlText.h"

#include "app/core/ControlTextExchange.h"
#include "platform/codepage/CodePage932.h"

std::wstring ControlTextFromBytes(std::string_view bytes) {
  const std::u16string text = ControlTextOfBytes(bytes, ControlLineBreak::crLf);
  return std::wstring(text.begin(), text.end());
}

ByteString BytesFromControlText(std::wstring_view text) {
  return BytesOfControlText(std::u16string(text.begin(), text.end()), ControlLineBreak::crLf);
}

std::vector<int> PlacesOfBytes(std::string_view bytes) {
  std::vector<int> places(bytes.size() + 1, 0);
  int place = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length =
        bytes[at] == '\r' || bytes[at] == '\n' ? 1 : Cp932CharacterLength(bytes, at);
    for (std::size_t k = 0; k < length; ++k) places[at + k] = place;
    at += length;
    ++place;
  }
  places[bytes.size()] = place;
  return places;
}

BytePlace WalkBytePlaces(std::string_view bytes, std::size_t byte, std::size_t place) {
  BytePlace at;
  while (at.byte < bytes.size() && at.byte < byte && at.place < place) {
    if (bytes[at.byte] == '\r' || bytes[at.byte] == '\n') {
      const bool crLf =
          bytes[at.byte] == '\r' && at.byte + 1 < bytes.size() && bytes[at.byte + 1] == '\n';
      at.byte += crLf ? 2 : 1;
      at.place += 2;
    } else {
      at.byte += Cp932CharacterLength(bytes, at.byte);
      ++at.place;
    }
  }
  return at;
}
