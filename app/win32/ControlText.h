#pragma once
// The program holds its texts as code page 932 bytes with CR LF line ends; the Unicode edit
// controls hold UTF-16 with CR LF too. The conversion is always code page 932, whatever language
// the user's Windows is set to. A line break in any form (CR LF, a lone CR, a lone LF) shows as
// one break and is stored as CR LF, so the song file holds the bytes the Linux build writes for
// the same text in the editor.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/ByteString.h"

// Code page 932 bytes to the text a control shows.
std::wstring ControlTextFromBytes(std::string_view bytes);
inline std::wstring ControlTextFromBytes(const ByteString& bytes) {
  return ControlTextFromBytes(bytes.view());
}

// A control's text to code page 932 bytes.
ByteString BytesFromControlText(std::wstring_view text);

// The editor's character place of every byte of a text (one past its end included), as
// ControlTextFromBytes shows the bytes: the text is CR LF throughout.
std::vector<int> PlacesOfBytes(std::string_view bytes);

// A byte of a text and the editor's character place it shows at, as ControlTextFromBytes shows
// the bytes: a code page character is one place, a line break in any form two (CR LF).
struct BytePlace {
  std::size_t byte = 0;
  std::size_t place = 0;
};
// Walks the text from its start to the first character at or past `byte` or at or past
// `place`, whichever comes first (or to the text's end).
BytePlace WalkBytePlaces(std::string_view bytes, std::size_t byte, std::size_t place);
