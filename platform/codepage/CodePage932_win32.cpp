// Code page 932 through the system's own converter, whatever code page the user's Windows is
// set to: the program's texts are code page 932 bytes on every system. The system decodes a byte
// pair that is no character, or the duplicate of one, to some other character (0x81 0x3E to
// "・", the NEC 0x87 0x90 to the "≒" of 0x81 0xE0), which would encode back to other bytes; so a
// code is taken as a character only when the system writes that character back as the same
// code, and any other byte is carried as U+DC00 + byte, as on the other systems.
#include "platform/codepage/CodePage932.h"

#include <windows.h>

#include <array>
#include <climits>
#include <cstdint>
#include <memory>

namespace {

constexpr UINT kCodePage = 932;
constexpr char16_t kNoChar = 0xFFFF;
constexpr char16_t kEscapeBase = 0xDC00;

bool IsLeadByte(unsigned char value) {
  return (value >= 0x81 && value <= 0x9F) || (value >= 0xE0 && value <= 0xFC);
}

// The character the system makes of the code's one or two bytes, if it writes it back as them.
char16_t CharacterOf(const char* bytes, int size) {
  wchar_t character = 0;
  if (MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, bytes, size, &character, 1) != 1)
    return kNoChar;
  char back[4] = {};
  BOOL usedDefault = FALSE;
  const int written =
      WideCharToMultiByte(kCodePage, 0, &character, 1, back, sizeof back, nullptr, &usedDefault);
  if (usedDefault || written != size) return kNoChar;
  for (int i = 0; i < size; ++i)
    if (back[i] != bytes[i]) return kNoChar;
  return static_cast<char16_t>(character);
}

// Every code's character, asked of the system once: single bytes at 0x00XX, pairs at 0xLLTT.
class Cp932Table {
 public:
  Cp932Table() {
    m_decode.fill(kNoChar);
    m_decode[0] = 0;
    for (unsigned single = 1; single < 0x100; ++single) {
      if (IsLeadByte(static_cast<unsigned char>(single))) continue;
      const char one = static_cast<char>(single);
      m_decode[single] = CharacterOf(&one, 1);
    }
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
      if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
      for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        m_decode[lead << 8 | trail] = CharacterOf(pair, 2);
      }
    }
  }
  char16_t Decode(std::uint16_t code) const { return m_decode[code]; }

 private:
  std::array<char16_t, 0x10000> m_decode;
};

const Cp932Table& Table() {
  static const auto table = std::make_unique<Cp932Table>();
  return *table;
}

std::uint16_t PairAt(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) << 8 |
                                    static_cast<unsigned char>(bytes[at + 1]));
}

bool IsEscape(char16_t unit) { return unit >= kEscapeBase && unit <= kEscapeBase + 0xFF; }

// A run of characters without escapes, through the system's converter: '?' for a character the
// code page cannot hold, as the other systems' converter gives, and its look-alikes as it has.
void AppendEncoded(std::string& bytes, std::u16string_view run) {
  if (run.empty() || run.size() > INT_MAX / 2) return;
  const auto* wide = reinterpret_cast<const wchar_t*>(run.data());
  const int size = static_cast<int>(run.size());
  const int length = WideCharToMultiByte(kCodePage, 0, wide, size, nullptr, 0, "?", nullptr);
  if (length <= 0) return;
  const std::size_t start = bytes.size();
  bytes.resize(start + static_cast<std::size_t>(length));
  WideCharToMultiByte(kCodePage, 0, wide, size, bytes.data() + start, length, "?", nullptr);
}

}  // namespace

// The system's converter has its tables ready; the one table here is quick to make.
void PrepareCp932Tables() {}

std::u16string DecodeCp932(std::string_view bytes) {
  const Cp932Table& table = Table();
  std::u16string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    if (IsLeadByte(first) && i + 1 < bytes.size()) {
      if (const char16_t unit = table.Decode(PairAt(bytes, i)); unit != kNoChar) {
        text.push_back(unit);
        ++i;
        continue;
      }
    }
    // A lead byte that starts no character is carried alone; the byte after it is read afresh.
    const char16_t unit = IsLeadByte(first) ? kNoChar : table.Decode(first);
    text.push_back(unit != kNoChar ? unit : static_cast<char16_t>(kEscapeBase + first));
  }
  return text;
}

std::size_t Cp932CharacterLength(std::string_view bytes, std::size_t at) {
  if (at + 1 >= bytes.size() || !IsLeadByte(static_cast<unsigned char>(bytes[at]))) return 1;
  return Table().Decode(PairAt(bytes, at)) != kNoChar ? 2 : 1;
}

std::string EncodeCp932(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  std::size_t runStart = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsEscape(text[i])) continue;
    // An escape is a byte only when it is no trail surrogate of a character beyond the BMP.
    if (i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF) continue;
    AppendEncoded(bytes, text.substr(runStart, i - runStart));
    bytes.push_back(static_cast<char>(text[i] - kEscapeBase));
    runStart = i + 1;
  }
  AppendEncoded(bytes, text.substr(runStart));
  return bytes;
}
