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
