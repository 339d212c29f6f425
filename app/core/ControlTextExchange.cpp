#include "app/core/ControlTextExchange.h"

#include "platform/codepage/CodePage932.h"

namespace {

// Every line break as CR LF: "\r\n", a lone '\r' and a lone '\n' are one break each.
std::u16string WithCrLf(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      out += u"\r\n";
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

// CR LF as '\n'; a lone CR or LF stays as it is.
std::u16string WithLineFeeds(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    out += text[i];
  }
  return out;
}

// Each '\n' (and the paragraph separator a pasted text may bring) as CR LF; a lone CR stays.
std::u16string LineFeedsAsCrLf(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (const char16_t c : text) {
    if (c == u'\n' || c == u'\u2029') {
      out += u"\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::u16string ControlTextOfBytes(std::string_view bytes, ControlLineBreak lineBreak) {
  const std::u16string wide = DecodeCp932(bytes);
  return lineBreak == ControlLineBreak::crLf ? WithCrLf(wide) : WithLineFeeds(wide);
}

ByteString BytesOfControlText(std::u16string_view text, ControlLineBreak lineBreak) {
  return ByteString(
      EncodeCp932(lineBreak == ControlLineBreak::crLf ? WithCrLf(text) : LineFeedsAsCrLf(text)));
}

std::optional<ByteString> ControlTextExchange::Taken(std::u16string_view controlText) const {
  if (controlText == m_shown) return std::nullopt;
  return BytesOfControlText(controlText, m_lineBreak);
}
