// What a conversion reports, in both languages: the exact texts of a conversion's notes, and the
// catalogue's texts as the window and a terminal take them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "convert/Convert.h"
#include "platform/codepage/CodePage932.h"

namespace {

std::set<std::string> Placeholders(std::string_view text) {
  std::set<std::string> found;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9') {
      found.insert(std::string(text.substr(i, 2)));
    }
  }
  return found;
}

TEST(ConvertMessagesTest, EachNoteReadsInEnglishAndInJapanese) {
  const struct {
    Dialect from;
    std::string source;
    std::string english;
    std::u16string japanese;
  } cases[] = {
      {Dialect::QBasic, "10 PLAY \"ML O3 C X\"",
       "1:18: 'X' runs a string held in a variable: it cannot be converted\n",
       u"1:18: 'X' は変数に入った文字列を演奏します。変換できません\n"},
      {Dialect::QBasic, "PLAY \"T400 C Y\"",
       "1:7: tempo 400 is beyond what plays here (10.4 to 312.5 quarter notes a minute): played "
       "at 312.5\n"
       "1:14: 'Y' is not a PLAY command: skipped\n",
       u"1:7: テンポ 400 はここで演奏できる範囲 (1 分に四分音符 10.4～312.5) "
       u"を超えています。312.5 で演奏します\n"
       u"1:14: 'Y' は PLAY コマンドではありません。飛ばしました\n"},
      // A double-byte character is no command either, and is not quoted.
      {Dialect::QBasic, "PLAY \"C \x82\xA0 D\"", "1:9: a byte that is not a command is skipped\n",
       u"1:9: コマンドではないバイトを飛ばしました\n"},
      {Dialect::Chip, "#title x\r\nA o4 l8 @2 c d\r\n",
       "1:1: header '#title' dropped\n"
       "2:9: '@' (the part's instrument) is dropped: the channel plays its own voice; later ones "
       "in this part are dropped too\n",
       u"1:1: ヘッダー '#title' は変換せずに捨てました\n"
       u"2:9: '@' (パートの音色) は捨てました。チャンネルは自分の音色で鳴ります。このパートの後の "
       u"'@' も捨てます\n"},
      {Dialect::MmlAt, "MML@t120v16cdt;",
       "1:9: 'v' needs a volume 0 to 15: skipped\n1:14: 't' without a tempo: skipped\n",
       u"1:9: 'v' には 0～15 の音量が要ります。飛ばしました\n1:14: テンポのない 't' "
       u"は飛ばしました\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const Conversion conversion = ConvertSong(c.source, c.from);
    std::string english;
    std::u16string japanese;
    for (const ConversionNote& note : conversion.report) {
      const std::string place = std::to_string(note.line) + ":" + std::to_string(note.column);
      english += place + ": " + ConversionMessage(note, MessageLanguage::English) + "\n";
      japanese +=
          DecodeCp932(place + ": " + ConversionMessage(note, MessageLanguage::Japanese) + "\n");
    }
    EXPECT_EQ(english, c.english);
    EXPECT_EQ(japanese, c.japanese);
  }
}

// English is ASCII for any terminal; Japanese is code page 932 that decodes whole, and names the
// same values as the English text, so that a note's values fit either.
TEST(ConvertMessagesTest, TheCatalogueHoldsBothLanguagesOfEveryText) {
  for (const res::ConvertTextEntry& entry : res::kConvertTexts) {
    SCOPED_TRACE(std::string(entry.english));
    ASSERT_FALSE(entry.english.empty());
    ASSERT_FALSE(entry.japanese.empty());
    for (char c : entry.english) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
    const std::u16string decoded = DecodeCp932(entry.japanese);
    for (char16_t c : decoded) EXPECT_FALSE(c >= 0xD800 && c <= 0xDFFF) << "a byte no character";
    EXPECT_EQ(EncodeCp932(decoded), entry.japanese);
    bool japaneseCharacter = false;
    for (char16_t c : decoded) japaneseCharacter = japaneseCharacter || c >= 0x3000;
    EXPECT_TRUE(japaneseCharacter);
    EXPECT_EQ(Placeholders(entry.english), Placeholders(entry.japanese));
  }
}

}  // namespace
