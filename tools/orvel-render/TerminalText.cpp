#include "tools/orvel-render/TerminalText.h"

#include <cstdint>
#include <cstdlib>

#include "app/check/CheckMessages.h"
#include "platform/codepage/CodePage932.h"

namespace {

const char* Environment(const char* name) { return std::getenv(name); }

// The locale variable that decides, as the C library picks it.
std::string_view DecidingLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = Environment(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

bool NamesShiftJis(std::string_view locale) {
  std::string lower;
  for (char c : locale) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower.find("sjis") != std::string::npos || lower.find("shift") != std::string::npos ||
         lower.find("932") != std::string::npos;
}

// Code page 932 text as UTF-8 for the terminal.
std::string Utf8OfCp932(std::string_view bytes) {
  const std::u16string text = DecodeCp932(bytes);
  std::string out;
  out.reserve(text.size() * 3);
  for (std::size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00u);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // a byte the code page does not hold: never in the catalogue's texts
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

MessageLanguage TerminalLanguage() {
  return CheckLanguageOfLocale(Environment("LC_ALL"), Environment("LC_MESSAGES"),
                               Environment("LANG"));
}

std::string TerminalText(std::string_view cp932) {
  if (NamesShiftJis(DecidingLocale())) return std::string(cp932);
  return Utf8OfCp932(cp932);
}
