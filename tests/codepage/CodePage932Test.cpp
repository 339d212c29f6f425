#include "platform/codepage/CodePage932.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cctype>
#include <cstdint>
#include <random>
#include <string>

namespace {

std::string HexOf(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    hex += kDigits[b >> 4];
    hex += kDigits[b & 0xF];
    hex += ' ';
  }
  return hex;
}

struct TextCase {
  const char* what;
  std::string bytes;
  std::u16string text;
};

class CodePage932Text : public testing::TestWithParam<TextCase> {};

TEST_P(CodePage932Text, DecodesAndEncodesBothWays) {
  const TextCase& c = GetParam();
  EXPECT_EQ(DecodeCp932(c.bytes), c.text);
  EXPECT_EQ(HexOf(EncodeCp932(c.text)), HexOf(c.bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CodePage932Text,
    testing::Values(TextCase{"empty", "", u""},
                    TextCase{"ascii with CR LF", "L4 O=2\r\nCrDr:\r\n", u"L4 O=2\r\nCrDr:\r\n"},
                    TextCase{"backslash and tilde stay ASCII", "\\~", u"\\~"},
                    TextCase{"half-width katakana", "\xB1\xB2\xB3\xDE\xA1", u"ｱｲｳﾞ｡"},
                    TextCase{"panel title",
                             "\x81\xA1\x83\x52\x83\x7D\x83\x93\x83\x68\x88\xEA\x97\x97",
                             u"■コマンド一覧"},
                    TextCase{"panel heading", "\x81\x9D\x89\xB9\x8A\x4B", u"◎音階"},
                    TextCase{"middle dot and reference mark", "\x81\x45\x81\xA6", u"・※"},
                    TextCase{"fullwidth tilde", "\x81\x60", u"\uFF5E"},
                    TextCase{"panel line with range",
                             "O=0\x81\x60O=5 \x92\xBC\x90\xDA\x90\x94\x92\x6C",
                             u"O=0～O=5 直接数値"},
                    TextCase{"user-defined area", "\xF0\x40", u"\uE000"},
                    TextCase{"IBM extension is the character", "\xFA\x5C", u"\u7E8A"},
                    TextCase{"NEC row 13 roman numeral", "\x87\x54", u"\u2160"}),
    [](const testing::TestParamInfo<TextCase>& param) {
      std::string name;
      for (const char* p = param.param.what; *p != '\0'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

struct InvalidCase {
  const char* what;
  std::string bytes;
  std::u16string text;
};

TEST(CodePage932Invalid, BytesThatAreNoCharacterDecodeToEscapes) {
  const InvalidCase cases[] = {
      {"lone lead byte at the end", "A\x81", u"A\xDC81"},
      {"lead byte before a non-trail byte", "\x81 x", u"\xDC81 x"},
      {"lead byte before DEL", "\x81\x7F", u"\xDC81\x7F"},
      {"undefined double-byte code", "\x85\x40", u"\xDC85@"},
      {"bytes never used alone", "\x80\xA0\xFD\xFE\xFF", u"\xDC80\xDCA0\xDCFD\xDCFE\xDCFF"},
      {"undefined lead before a valid pair", "\x85\x81\x60", u"\xDC85\uFF5E"},
      // The NEC-selected twin of U+7E8A: Windows writes FA 5C for it, so ED 40 stays bytes.
      {"duplicate code that is not the written one", "\xED\x40", u"\xDCED@"},
      {"NUL inside text", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const InvalidCase& c : cases) {
    EXPECT_EQ(DecodeCp932(c.bytes), c.text) << c.what;
    EXPECT_EQ(HexOf(EncodeCp932(c.text)), HexOf(c.bytes)) << c.what;
  }
}

TEST(CodePage932Encode, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  struct Case {
    const char* what;
    std::u16string text;
    std::string bytes;
  };
  const Case cases[] = {
      {"latin letter", u"caf\u00E9", "caf?"},
      {"character beyond the BMP is one mark", u"a\U0001F600b", "a?b"},
      {"lone high surrogate",
       u"a\xD800"
       u"b",
       "a?b"},
      {"low surrogate outside the escapes", u"\xDE00", "?"},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeCp932(c.text), c.bytes) << c.what;
}

// Nine characters the code page lacks are written as a look-alike it has, as the Windows
// converter does by default; read back, the bytes give the look-alike.
TEST(CodePage932Encode, NineCharactersAreWrittenAsTheirLookAlikes) {
  struct Case {
    std::u16string character;
    std::string bytes;
    std::u16string readBack;
  };
  const Case cases[] = {
      {u"\u00A2", "\x81\x91", u"\uFFE0"},  // cent sign as the full-width one
      {u"\u00A3", "\x81\x92", u"\uFFE1"},  // pound sign
      {u"\u00A5", "\x5C", u"\\"},          // yen sign as the backslash byte
      {u"\u00AC", "\x81\xCA", u"\uFFE2"},  // not sign
      {u"\u2014", "\x81\x5C", u"\u2015"},  // em dash as the horizontal bar
      {u"\u2016", "\x81\x61", u"\u2225"},  // double vertical line as parallel to
      {u"\u203E", "\x7E", u"~"},           // overline as the tilde byte
      {u"\u2212", "\x81\x7C", u"\uFF0D"},  // minus sign as the full-width hyphen-minus
      {u"\u301C", "\x81\x60", u"\uFF5E"},  // wave dash as the full-width tilde
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(HexOf(c.bytes));
    EXPECT_EQ(HexOf(EncodeCp932(c.character)), HexOf(c.bytes));
    EXPECT_EQ(DecodeCp932(c.bytes), c.readBack);
    EXPECT_NE(c.readBack, c.character);
  }
}

TEST(CodePage932RoundTrip, EverySingleByteAndEveryTwoByteSequence) {
  int characters = 0;
  for (int first = 0; first < 256; ++first) {
    const std::string one(1, static_cast<char>(first));
    ASSERT_EQ(EncodeCp932(DecodeCp932(one)), one) << HexOf(one);
    for (int second = 0; second < 256; ++second) {
      const std::string two{static_cast<char>(first), static_cast<char>(second)};
      const std::u16string text = DecodeCp932(two);
      ASSERT_EQ(HexOf(EncodeCp932(text)), HexOf(two));
      if (text.size() == 1) ++characters;
    }
  }
  // JIS X 0208, the NEC and IBM extensions and the user-defined area, less the duplicates.
  EXPECT_GT(characters, 9000);
}

TEST(CodePage932RoundTrip, RandomByteStrings) {
  std::mt19937 random(932);
  std::uniform_int_distribution<int> length(0, 80);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int i = 0; i < 5000; ++i) {
    std::string bytes(static_cast<std::size_t>(length(random)), '\0');
    for (char& c : bytes) c = static_cast<char>(byte(random));
    ASSERT_EQ(HexOf(EncodeCp932(DecodeCp932(bytes))), HexOf(bytes));
  }
}

TEST(CodePage932RoundTrip, EveryCharacterThatEncodesToACodeDecodesBackWhenItIsTheWrittenCode) {
  // Text typed in the window converts to bytes and back to the same text.
  for (std::uint32_t unit = 0x20; unit < 0x10000; ++unit) {
    if (unit >= 0xD800 && unit <= 0xDFFF) continue;
    const std::u16string text(1, static_cast<char16_t>(unit));
    const std::string bytes = EncodeCp932(text);
    if (bytes == "?" && unit != '?') continue;
    const std::u16string back = DecodeCp932(bytes);
    // Best-fit encodings (U+00A5 to '\', U+2014 to 81 5C) come back as the code's own character.
    ASSERT_EQ(back.size(), 1u) << std::hex << unit;
    ASSERT_EQ(EncodeCp932(back), bytes) << std::hex << unit;
  }
}

// The tables are built from the codes the page has and a short list of look-alikes, not by asking
// the system's converter about every character: every character must still be written exactly
// as that converter writes it, and every other one as '?'.
TEST(CodePage932Encode, EveryCharacterIsWrittenAsTheSystemConverterWritesIt) {
  iconv_t converter = iconv_open("CP932", "UTF-16LE");
  if (converter == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no CP932 converter";
  long differences = 0;
  for (std::uint32_t unit = 1; unit < 0x10000; ++unit) {
    if (unit >= 0xD800 && unit <= 0xDFFF) continue;
    char in[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    char out[8] = {};
    char* inPtr = in;
    char* outPtr = out;
    std::size_t inLeft = 2;
    std::size_t outLeft = sizeof out;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    const bool taken =
        iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
    const std::string expected = taken ? std::string(out, sizeof out - outLeft) : std::string("?");
    const std::string actual = EncodeCp932(std::u16string(1, static_cast<char16_t>(unit)));
    if (actual != expected) {
      ADD_FAILURE() << std::hex << "U+" << unit << ": " << HexOf(actual) << "instead of "
                    << HexOf(expected);
      if (++differences > 10) break;
    }
  }
  iconv_close(converter);
}

}  // namespace
