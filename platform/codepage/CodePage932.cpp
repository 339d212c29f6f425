#include "platform/codepage/CodePage932.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A code is a byte (0x00XX) or a lead byte and a trail byte (0xLLTT, lead >= 0x81).
constexpr std::uint16_t kNoCode = 0xFFFF;
constexpr char16_t kNoChar = 0xFFFF;
constexpr char16_t kEscapeBase = 0xDC00;  // U+DC00 + byte stands for a byte that is not a character
constexpr char kUnencodable = '?';

bool IsLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}
bool IsTrailByte(unsigned char byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }

struct IconvCloser {
  void operator()(iconv_t handle) const { iconv_close(handle); }
};
using Converter = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

Converter OpenConverter(const char* to, const char* from) {
  iconv_t handle = iconv_open(to, from);
  return Converter(handle == reinterpret_cast<iconv_t>(-1) ? nullptr : handle);
}

// A short window per converter call: glibc converts through an intermediate buffer, so a call
// that stops early at a character it rejects has still done the work of a whole chunk.
constexpr std::size_t kWindowUnits = 32;

// Characters the page lacks that are written as a look-alike of the page (as the Windows
// converter does): ¢ £ ¥ ¬ — ‖ ‾ − 〜.
constexpr std::array<char16_t, 9> kLookAlikeSources = {u'\u00A2', u'\u00A3', u'\u00A5',
                                                       u'\u00AC', u'\u2014', u'\u2016',
                                                       u'\u203E', u'\u2212', u'\u301C'};

// Converts a run of units, each followed by a NUL, in a few calls rather than one per unit.
// unitBytes(i) gives the input bytes of unit i; take(i, out, size) receives what it converted
// to, without its NUL, for each unit the converter takes. A NUL is inNul bytes long in the
// input's encoding and outNul in the output's; NUL itself needs no converter and is left to the
// caller, and as no other character of either encoding is a zero unit, the output splits at the
// NULs.
template <class UnitBytes, class Take>
void ConvertEach(iconv_t converter, std::size_t count, std::size_t inNul, std::size_t outNul,
                 UnitBytes unitBytes, Take take) {
  std::string in;
  std::vector<std::size_t> starts;  // where each unit begins in `in`
  in.reserve(count * 3);
  starts.reserve(count + 1);
  for (std::size_t i = 0; i < count; ++i) {
    starts.push_back(in.size());
    in += unitBytes(i);
    in.append(inNul, '\0');
  }
  starts.push_back(in.size());
  std::string out(in.size() * 4 + 16, '\0');
  const auto isNul = [outNul](const char* at) {
    for (std::size_t k = 0; k < outNul; ++k) {
      if (at[k] != '\0') return false;
    }
    return true;
  };
  std::size_t unit = 0;
  while (unit < count) {
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    const std::size_t windowEnd = std::min(count, unit + kWindowUnits);
    char* inPtr = in.data() + starts[unit];
    std::size_t inLeft = starts[windowEnd] - starts[unit];
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const bool stopped =
        iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1);
    // Hand out every unit converted whole, up to the one the converter stopped at.
    const auto consumed = static_cast<std::size_t>(inPtr - in.data());
    const char* piece = out.data();
    const char* const outEnd = outPtr;
    for (; unit < count && starts[unit + 1] <= consumed; ++unit) {
      const char* nul = piece;
      while (nul + outNul <= outEnd && !isNul(nul)) nul += outNul;
      take(unit, piece, static_cast<std::size_t>(nul - piece));
      piece = nul + outNul;
    }
    if (stopped && unit < count) ++unit;  // the rejected unit: no character there
  }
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
    m_encode[0] = 0;
    m_decode[0] = 0;
    // Every code the page has, decoded; then every character that can be written, encoded:
    // those the codes decode to, and the look-alikes. Asking the converter about all 63,000
    // UTF-16 units instead, one at a time, took 10 ms at start-up, most of it for the 55,000 it
    // rejects; a test checks that no other unit encodes.
    std::vector<std::uint16_t> codes;
    for (std::uint32_t code = 1; code < 0x10000; ++code) {
      const auto lead = static_cast<unsigned char>(code >> 8);
      const auto trail = static_cast<unsigned char>(code & 0xFF);
      const bool single = lead == 0;
      if (!single && !(IsLeadByte(lead) && IsTrailByte(trail))) continue;
      if (single && IsLeadByte(trail)) continue;
      codes.push_back(static_cast<std::uint16_t>(code));
    }
    std::vector<char16_t> decoded(codes.size(), kNoChar);
    ConvertEach(
        fromCp932.get(), codes.size(), 1, 2,
        [&](std::size_t i) {
          const auto lead = static_cast<char>(codes[i] >> 8);
          const auto trail = static_cast<char>(codes[i] & 0xFF);
          return codes[i] < 0x100 ? std::string{trail} : std::string{lead, trail};
        },
        [&](std::size_t i, const char* out, std::size_t size) {
          if (size != 2) return;
          decoded[i] = static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                             static_cast<unsigned char>(out[1]) << 8);
        });
    std::vector<char16_t> units(kLookAlikeSources.begin(), kLookAlikeSources.end());
    for (const char16_t unit : decoded) {
      if (unit != kNoChar) units.push_back(unit);
    }
    std::sort(units.begin(), units.end());
    units.erase(std::unique(units.begin(), units.end()), units.end());
    ConvertEach(
        toCp932.get(), units.size(), 2, 1,
        [&](std::size_t i) {
          return std::string{static_cast<char>(units[i] & 0xFF), static_cast<char>(units[i] >> 8)};
        },
        [&](std::size_t i, const char* out, std::size_t size) {
          const auto b0 = static_cast<unsigned char>(out[0]);
          const auto b1 = size > 1 ? static_cast<unsigned char>(out[1]) : 0;
          if (size == 1)
            m_encode[units[i]] = b0;
          else if (size == 2 && IsLeadByte(b0))
            m_encode[units[i]] = static_cast<std::uint16_t>(b0 << 8 | b1);
        });
    for (std::size_t i = 0; i < codes.size(); ++i) {
      if (decoded[i] != kNoChar && m_encode[decoded[i]] == codes[i])
        m_decode[codes[i]] = decoded[i];
    }
  }

  char16_t Decode(std::uint16_t code) const { return m_decode[code]; }
  std::uint16_t Encode(char16_t unit) const { return m_encode[unit]; }

 private:
  std::array<char16_t, 0x10000> m_decode;       // by code; single bytes at 0x00XX
  std::array<std::uint16_t, 0x10000> m_encode;  // by UTF-16 unit
};

// The tables take about 2 ms of converter calls. A program that knows it will need them soon
// has them made on a thread of their own meanwhile (PrepareCp932Tables); otherwise the first
// caller makes them. Either way they are made once, and every caller waits for that.
class TablesOnce {
 public:
  void Prepare() { Start(std::launch::async); }
  const Cp932Tables& Get() {
    Start(std::launch::deferred);
    return *m_ready.get();
  }

 private:
  void Start(std::launch how) {
    std::call_once(m_started, [this, how] {
      m_ready = std::async(how, [this] {
                  m_tables = std::make_unique<const Cp932Tables>();
                  return m_tables.get();
                }).share();
    });
  }

  std::once_flag m_started;
  std::unique_ptr<const Cp932Tables> m_tables;
  std::shared_future<const Cp932Tables*> m_ready;
};

TablesOnce& Once() {
  static TablesOnce once;
  return once;
}

const Cp932Tables& Tables() { return Once().Get(); }

}  // namespace

void PrepareCp932Tables() { Once().Prepare(); }

std::u16string DecodeCp932(std::string_view bytes) {
  const Cp932Tables& tables = Tables();
  std::u16string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (IsLeadByte(byte) && i + 1 < bytes.size()) {
      const auto pair =
          static_cast<std::uint16_t>(byte << 8 | static_cast<unsigned char>(bytes[i + 1]));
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

std::size_t Cp932CharacterLength(std::string_view bytes, std::size_t at) {
  const auto byte = static_cast<unsigned char>(bytes[at]);
  if (!IsLeadByte(byte) || at + 1 >= bytes.size()) return 1;
  const auto pair =
      static_cast<std::uint16_t>(byte << 8 | static_cast<unsigned char>(bytes[at + 1]));
  return Tables().Decode(pair) != kNoChar ? 2 : 1;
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
    if (code == kNoCode)
      bytes.push_back(kUnencodable);
    else if (code > 0xFF) {
      bytes.push_back(static_cast<char>(code >> 8));
      bytes.push_back(static_cast<char>(code & 0xFF));
    } else {
      bytes.push_back(static_cast<char>(code));
    }
  }
  return bytes;
}
