// Code page 932 through the system's own converter, whatever code page the user's Windows is
// set to: the program's texts are code page 932 bytes on every system.
#include "platform/codepage/CodePage932.h"

#include <windows.h>

#include <climits>

namespace {

constexpr UINT kCodePage = 932;

}  // namespace

std::u16string DecodeCp932(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > INT_MAX) return {};
  const int size = static_cast<int>(bytes.size());
  const int length = MultiByteToWideChar(kCodePage, 0, bytes.data(), size, nullptr, 0);
  if (length <= 0) return {};
  std::u16string text(static_cast<std::size_t>(length), u'\0');
  MultiByteToWideChar(kCodePage, 0, bytes.data(), size, reinterpret_cast<wchar_t*>(text.data()),
                      length);
  return text;
}

std::size_t Cp932CharacterLength(std::string_view bytes, std::size_t at) {
  if (at + 1 >= bytes.size() || !IsDBCSLeadByteEx(kCodePage, static_cast<BYTE>(bytes[at])))
    return 1;
  wchar_t character = 0;
  // A pair is one character only when the system decodes it as one.
  return MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, bytes.data() + at, 2, &character,
                             1) == 1
             ? 2
             : 1;
}

std::string EncodeCp932(std::u16string_view text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int size = static_cast<int>(text.size());
  // '?' for a character the code page cannot hold, as the other systems' converter gives.
  const int length = WideCharToMultiByte(kCodePage, 0, wide, size, nullptr, 0, "?", nullptr);
  if (length <= 0) return {};
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(kCodePage, 0, wide, size, bytes.data(), length, "?", nullptr);
  return bytes;
}
