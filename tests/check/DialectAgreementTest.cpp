// The checker and the converter recognise other dialects alike: over a table of texts (our own
// songs, the converter's test songs, the checker's cases) the checker's note names the dialect
// that --convert auto converts from, or there is no note where that finds none.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/check/CheckMessages.h"
#include "app/check/SongCheck.h"
#include "convert/Convert.h"
#include "res/StringTable.h"
#include "tests/convert/ConvertCases.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Text {
  std::string name;
  std::string text;
  Dialect dialect;
};

std::vector<Text> Table() {
  using namespace convert_cases;
  std::vector<Text> table = {
      {"qbasic bare", kQBasicBare, Dialect::QBasic},
      {"qbasic lengths", kQBasicLengths, Dialect::QBasic},
      {"qbasic program", kQBasicProgram, Dialect::QBasic},
      {"mml@ parts", kMmlAtParts, Dialect::MmlAt},
      {"mml@ defaults", kMmlAtDefaults, Dialect::MmlAt},
      {"chip parts", kChipParts, Dialect::Chip},
      {"play variable", "10 M$ = \"CDE\"\n20 PLAY M$\n", Dialect::QBasic},
      {"play after then", "10 IF A THEN PLAY \"C\"", Dialect::QBasic},
      {"pauses", "T120 O3 L8 CDE P4 EDC P2 C", Dialect::QBasic},
      {"music mode", "T120 L8 MS CDE P8. C", Dialect::QBasic},
      {"comment line", "; intro\r\nT120 CDE R\r\n", Dialect::Chip},
      {"comment after notes", "o4 c4 d ; verse\n", Dialect::Chip},
      {"part letters", "A t120 o4 cde\nB o3 cde\n", Dialect::Chip},
      {"addition", "c4+16 d4^8 R", Dialect::Chip},
      {"tie", "\x82\xa0\x82\xa2\x82\xa4 C&D R", Dialect::Chip},
      {"quiet volumes", "v12 c v10 d r", Dialect::Chip},
      // Ours: stray bytes, pans, several channels, a header after ':' lines.
      {"stray bytes", "C# D# ; & ^ @ c2 r2", Dialect::Ours},
      {"signed pan", "T120 L8 P4 C P-20 D", Dialect::Ours},
      {"pans on channels", "P4 C R:P8 D R", Dialect::Ours},
      {"channels", "A o4 c\r\n:\r\nB o3 c\r\n#x", Dialect::Ours},
      {"player", "PLAYER CDE", Dialect::Ours},
      {"one part line", "A t120 cde", Dialect::Ours},
      {"katakana trail bytes", "\x83P4 C \x83V1 D \x83V2 R", Dialect::Ours},
  };
  const fs::path root = ORVEL_SOURCE_ROOT;
  table.push_back({"res/demo.mml", Slurp(root / "res" / "demo.mml"), Dialect::Ours});
  for (const auto& entry : fs::directory_iterator(root / "tests" / "regression" / "songs")) {
    table.push_back({entry.path().string(), Slurp(entry.path()), Dialect::Ours});
  }
  return table;
}

TEST(DialectAgreementTest, TheCheckersNoteNamesTheDialectAutoConverts) {
  const std::vector<Text> table = Table();
  ASSERT_GE(table.size(), 26u);
  for (const Text& t : table) {
    SCOPED_TRACE(t.name);
    ASSERT_FALSE(t.text.empty());
    EXPECT_EQ(DetectDialect(t.text), t.dialect);
    for (CheckLanguage language : {CheckLanguage::English, CheckLanguage::Japanese}) {
      std::vector<std::string> notes;
      for (const SongDiagnostic& d : CheckSong(t.text, 16, language)) {
        if (d.kind == SongDiagnostic::Kind::OtherDialect) notes.push_back(d.message);
      }
      if (t.dialect == Dialect::Ours) {
        EXPECT_TRUE(notes.empty()) << notes.front();
        continue;
      }
      ASSERT_EQ(notes.size(), 1u) << "said once";
      const std::string option =
          std::string("orvel-render --convert ") + DialectOptionName(t.dialect);
      EXPECT_NE(notes.front().find(option), std::string::npos) << notes.front();
    }
  }
}

// The note names a dialect in Japanese as the window's question on opening the file does.
TEST(DialectAgreementTest, TheJapaneseNoteNamesTheDialectAsTheWindowDoes) {
  EXPECT_EQ(CheckMessage(res::CheckText::Chip, CheckLanguage::Japanese), res::kChipDialectName);
  EXPECT_EQ(CheckMessage(res::CheckText::QBasic, CheckLanguage::Japanese),
            DialectName(Dialect::QBasic));
  EXPECT_EQ(CheckMessage(res::CheckText::MmlAt, CheckLanguage::Japanese),
            DialectName(Dialect::MmlAt));
  EXPECT_EQ(CheckMessage(res::CheckText::Chip, CheckLanguage::English), DialectName(Dialect::Chip));
}

}  // namespace
