#pragma once
// The program holds its texts as code page 932 bytes with CR LF line ends; the edit controls
// hold Unicode with '\n' line breaks. These convert between the two.
#include <QByteArray>
#include <QString>

#include <string_view>

// Code page 932 bytes to the text a control shows: CR LF becomes a line break.
QString ControlTextFromBytes(std::string_view bytes);
inline QString ControlTextFromBytes(const QByteArray& bytes) {
  return ControlTextFromBytes(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// A control's text to code page 932 bytes: every line break becomes CR LF.
QByteArray BytesFromControlText(const QString& text);
