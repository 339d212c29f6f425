// The texts of res/ are written there as UTF-8 and reach the program as code page 932 bytes
// through the build's conversion: they must be the bytes the program has always had.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/codepage/CodePage932.h"
#include "tests/res/AllTexts.h"

namespace {

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// name TAB hex bytes, one text a line.
std::map<std::string, std::string> ReadFixture() {
  std::ifstream file(ORVEL_RES_TEXTS_FIXTURE);
  std::map<std::string, std::string> texts;
  std::string line;
  while (std::getline(file, line)) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    texts[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return texts;
}

TEST(ResourceTexts, AreTheCodePage932BytesCapturedBeforeTheyWereWrittenAsUtf8) {
  const std::map<std::string, std::string> fixture = ReadFixture();
  ASSERT_EQ(fixture.size(), 175u);
  std::map<std::string, std::string> actual;
  for (const res_texts::NamedText& text : res_texts::AllTexts())
    actual[text.name] = Hex(text.bytes);
  for (const auto& [name, bytes] : fixture) {
    SCOPED_TRACE(name);
    const auto found = actual.find(name);
    ASSERT_NE(found, actual.end());
    EXPECT_EQ(found->second, bytes);
  }
}

// A text added since has no captured bytes; it must still be whole code page 932 characters (a
// UTF-8 text that escaped the conversion would not be).
TEST(ResourceTexts, AreWholeCodePage932Characters) {
  for (const res_texts::NamedText& text : res_texts::AllTexts()) {
    SCOPED_TRACE(text.name);
    const std::u16string decoded = DecodeCp932(text.bytes);
    for (const char16_t c : decoded) {
      EXPECT_FALSE(c >= 0xDC00 && c <= 0xDCFF) << "a byte that is no code page 932 character";
    }
    EXPECT_EQ(EncodeCp932(decoded), text.bytes);
  }
}

TEST(ResourceTexts, KeepTheJapaneseOfTheWindow) {
  // Two the user sees first, spelled out: the About command and the Play button.
  EXPECT_EQ(DecodeCp932(res::LoadResourceString(res::IDS_ABOUTBOX)),
            u"バージョン情報 Orvel_mfc(&A)...");
  EXPECT_EQ(DecodeCp932(res::kMainDialog.controls[0].text), u"＞ 演奏♪");
  EXPECT_EQ(DecodeCp932(res::kCheckTexts[0].japanese).substr(0, 5), u"';' は");
}

}  // namespace
