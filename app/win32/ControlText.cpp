#include "app/win32/ControlText.h"

#include "app/core/ControlTextExchange.h"

std::wstring ControlTextFromBytes(std::string_view bytes) {
  const std::u16string text = ControlTextOfBytes(bytes, ControlLineBreak::crLf);
  return std::wstring(text.begin(), text.end());
}

ByteString BytesFromControlText(std::wstring_view text) {
  return BytesOfControlText(std::u16string(text.begin(), text.end()), ControlLineBreak::crLf);
}
