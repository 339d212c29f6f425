#pragma once
// The program holds its texts as code page 932 bytes with CR LF line ends; the edit controls
// hold Unicode with '\n' line breaks. These convert between the two.
#include <QString>

#include <string_view>

#include "app/core/ByteString.h"

// Code page 932 bytes to the text a control shows: CR LF becomes a line break.
QString ControlTextFromBytes(std::string_view bytes);
inline QString ControlTextFromBytes(const ByteString& bytes) { return ControlTextFromBytes(bytes.view()); }

// A control's text to code page 932 bytes: every line break becomes CR LF.
ByteString BytesFromControlText(const QString& text);
