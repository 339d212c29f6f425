#include "app/win32/ControlText.h"

#include "platform/codepage/CodePage932.h"

namespace {

// Every line break as CR LF: "\r\n", a lone '\r' and a lone '\n' are one break each.
template <typename Char>
std::basic_string<Char> WithCrLf(std::basic_string_view<Char> text) {
  std::basic_string<Char> out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Char c = text[i];
    if (c == Char('\r') || c == Char('\n')) {
      out += Char('\r');
      out += Char('\n');
      if (c == Char('\r') && i + 1 < text.size() && text[i + 1] == Char('\n')) ++i;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::wstring ControlTextFromBytes(std::string_view bytes) {
  const std::u16string wide = DecodeCp932(bytes);
  return WithCrLf(std::wstring_view(reinterpret_cast<const wchar_t*>(wide.data()), wide.size()));
}

ByteString BytesFromControlText(std::wstring_view text) {
  const std::wstring withCrLf = WithCrLf(text);
  return ByteString(EncodeCp932(
      std::u16string_view(reinterpret_cast<const char16_t*>(withCrLf.data()), withCrLf.size())));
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
