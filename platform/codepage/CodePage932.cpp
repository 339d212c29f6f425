#include "platform/codepage/CodePage932.h"

#include <iconv.h>

#include <array>
#include <cstdint>
#include <memory>

namespace {

// A code is a byte (0x00XX) or a lead byte and a trail byte (0xLLTT, lead >= 0x81).
constexpr std::uint16_t kNoCode = 0xFFFF;
constexpr char16_t kNoChar = 0xFFFF;
constexpr char16_t kEscapeBase = 0xDC00;  // U+DC00 + byte stands for a byte that is not a character
constexpr char kUnencodable = '?';

bool IsLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }
bool IsTrailByte(unsigned char byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }

struct IconvCloser {
  void operator()(iconv_t handle) const { iconv_close(handle); }
};
using Converter = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

Converter OpenConverter(const char* to, const char* from) {
  iconv_t handle = iconv_open(to, from);
  return Converter(handle == reinterpret_cast<iconv_t>(-1) ? nullptr : handle);
}

// Converts one whole unit of input; false if the converter rejects any of it.
template <std::size_t OutSize>
bool ConvertWhole(iconv_t converter, const char* in, std::size_t inSize, std::array<char, OutSize>& out,
                  std::size_t& outSize) {
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char* inPtr = const_cast<char*>(in);
  char* outPtr = out.data();
  std::size_t inLeft = inSize;
  std::size_t outLeft = OutSize;
  if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return false;
  if (iconv(converter, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return false;
  outSize = OutSize - outLeft;
  return inLeft == 0;
}

// The code page as two tables, taken from glibc's converter once. A code decodes to a character
// only if that character encodes back to the same code: of two codes for one character (the NEC
// and IBM duplicates), the one Windows writes is the character, the other stays as escaped bytes,
// so every byte string converts back exactly.
class Cp932Tables {
 public:
  Cp932Tables() {
    m_encode.fill(kNoCode);
    m_decode.fill(kNoChar);
    Converter toCp932 = OpenConverter("CP932", "UTF-16LE");
    Converter fromCp932 = OpenConverter("UTF-16LE", "CP932");
    if (!toCp932 || !fromCp932) {
      // No converter installed: ASCII alone, every other byte escaped.
      for (char16_t c = 0; c < 0x80; ++c) {
        m_encode[c] = c;
        m_decode[c] = c;
      }
      return;
    }
    for (std::uint32_t unit = 0; unit < 0x10000; ++unit) {
      if (unit >= 0xD800 && unit <= 0xDFFF) continue;
      const char in[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
      std::array<char, 8> out{};
      std::size_t outSize = 0;
      if (!ConvertWhole(toCp932.get(), in, 2, out, outSize)) continue;
      const auto b0 = static_cast<unsigned char>(out[0]);
      const auto b1 = static_cast<unsigned char>(out[1]);
      if (outSize == 1) m_encode[unit] = b0;
      else if (outSize == 2 && IsLeadByte(b0)) m_encode[unit] = static_cast<std::uint16_t>(b0 << 8 | b1);
    }
    for (std::uint32_t code = 0; code < 0x10000; ++code) {
      const auto lead = static_cast<unsigned char>(code >> 8);
      const auto trail = static_cast<unsigned char>(code & 0xFF);
      const bool single = lead == 0;
      if (!single && !(IsLeadByte(lead) && IsTrailByte(trail))) continue;
      if (single && IsLeadByte(trail)) continue;
      const char in[2] = {static_cast<char>(single ? trail : lead), static_cast<char>(trail)};
      std::array<char, 8> out{};
      std::size_t outSize = 0;
      if (!ConvertWhole(fromCp932.get(), in, single ? 1 : 2, out, outSize) || outSize != 2) continue;
      const auto unit = static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                              static_cast<unsigned char>(out[1]) << 8);
      if (m_encode[unit] == code) m_decode[code] = unit;
    }
  }

  char16_t Decode(std::uint16_t code) const { return m_decode[code]; }
  std::uint16_t Encode(char16_t unit) const { return m_encode[unit]; }

 private:
  std::array<char16_t, 0x10000> m_decode;     // by code; single bytes at 0x00XX
  std::array<std::uint16_t, 0x10000> m_encode;  // by UTF-16 unit
};

const Cp932Tables& Tables() {
  static const auto tables = std::make_unique<Cp932Tables>();
  return *tables;
}

}  // namespace

std::u16string DecodeCp932(std::string_view bytes) {
  const Cp932Tables& tables = Tables();
  std::u16string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (IsLeadByte(byte) && i + 1 < bytes.size()) {
      const auto pair = static_cast<std::uint16_t>(byte << 8 | static_cast<unsigned char>(bytes[i + 1]));
      if (const char16_t unit = tables.Decode(pair); unit != kNoChar) {
        text.push_back(unit);
        ++i;
        continue;
      }
    }
    // A lead byte that starts no character is escaped alone; the byte after it is read afresh.
    const char16_t unit = IsLeadByte(byte) ? kNoChar : tables.Decode(byte);
    text.push_back(unit != kNoChar ? unit : static_cast<char16_t>(kEscapeBase + byte));
  }
  return text;
}

std::string EncodeCp932(std::u16string_view text) {
  const Cp932Tables& tables = Tables();
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= kEscapeBase && unit <= kEscapeBase + 0xFF) {
      bytes.push_back(static_cast<char>(unit - kEscapeBase));
      continue;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // A character beyond the BMP: never in the code page; one '?' for the pair.
      if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
      bytes.push_back(kUnencodable);
      continue;
    }
    const std::uint16_t code = (unit >= 0xDC00 && unit <= 0xDFFF) ? kNoCode : tables.Encode(unit);
    if (code == kNoCode) bytes.push_back(kUnencodable);
    else if (code > 0xFF) {
      bytes.push_back(static_cast<char>(code >> 8));
      bytes.push_back(static_cast<char>(code & 0xFF));
    } else {
      bytes.push_back(static_cast<char>(code));
    }
  }
  return bytes;
}
