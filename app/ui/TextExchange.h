#pragma once
// The program holds its texts as code page 932 bytes with CR LF line ends; the edit controls
// hold Unicode with '\n' line breaks. These convert between the two, as the core's exchange
// (app/core/ControlTextExchange.h) does for the window's controls.
#include <QString>

#include <string_view>
#include <vector>

#include "app/core/ByteString.h"

// Code page 932 bytes to the text a control shows: CR LF becomes a line break.
QString ControlTextFromBytes(std::string_view bytes);
inline QString ControlTextFromBytes(const ByteString& bytes) {
  return ControlTextFromBytes(bytes.view());
}

// A control's text to code page 932 bytes: every line break becomes CR LF.
ByteString BytesFromControlText(const QString& text);

// The editor position of every byte of text as BytesFromControlText makes it, and one past its
// end: a CR LF is one line break, a double-byte character one character.
std::vector<int> DocumentPositionsOfBytes(std::string_view bytes);
