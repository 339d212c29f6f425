// orvel-render --convert end to end: the converted song on standard output or in -o OUT, the
// report on standard error as compilers print theirs, and the exit status.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/codepage/CodePage932.h"
#include "tests/support/TempDir.h"
#include "tests/support/ToolRun.h"
#include "tests/tools/ToolInFolder.h"

namespace {

namespace fs = std::filesystem;

using tests::Quoted;
using tests::RunTool;
using tests::Slurp;
using tests::ToolRun;

class ConvertToolTest : public tests::ToolInFolder {
 protected:
  // Its locale is given in LANG, the other two empty.
  static void SetLocale(const char* name) { ToolInFolder::SetLocale(name, "LANG"); }
};

TEST_F(ConvertToolTest, PrintsTheSongAndReportsWhatIsNotCarriedOver) {
  const struct {
    std::string from;
    std::string source;
    std::string song;
    std::string report;
  } cases[] = {
      {"qbasic", "10 PLAY \"T120 O3 ML C8 D8 X\"\r\n", "T115 O4 L8 CD",
       "song.txt:1:27: note: 'X' runs a string held in a variable: it cannot be converted\n"},
      {"auto", "10 PLAY \"ML O3 C2\"\r\n", "T115 O4 L2 C", ""},
      {"auto", "MML@t120l4o4cd,o3e;", "V32 T115 O4 CD:\r\nV32 O3 E", ""},
      {"chip", "#title x\r\nA o4 l8 @2 c d\r\n", "T115 O4 L8 CD",
       "song.txt:1:1: note: header '#title' dropped\n"
       "song.txt:2:9: note: '@' (the part's instrument) is dropped: the channel plays its own "
       "voice; later ones in this part are dropped too\n"},
      // Told to convert, a song is converted whatever it looks like.
      {"mmlat", "cde", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    WriteFile("song.txt", c.source);
    const ToolRun run = Run("--convert " + c.from + " song.txt");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, c.song);
    EXPECT_EQ(run.err, c.report);
  }
}

// The report in the locale's language, in the same encoding as the check mode writes.
TEST_F(ConvertToolTest, TheReportFollowsTheLocalesLanguage) {
  WriteFile("song.txt", "10 PLAY \"T120 O3 ML C8 D8 X\"\r\n");
  const struct {
    const char* locale;
    std::string report;
  } cases[] = {
      {"en_GB.UTF-8",
       "song.txt:1:27: note: 'X' runs a string held in a variable: it cannot be converted\n"},
      {"ja_JP.UTF-8",
       "song.txt:1:27: note: 'X' は変数に入った文字列を演奏します。変換できません\n"},
      {"ja_JP.SJIS",
       EncodeCp932(u"song.txt:1:27: note: 'X' は変数に入った文字列を演奏します。変換できません\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    SetLocale(c.locale);
    const ToolRun run = Run("--convert qbasic song.txt");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "T115 O4 L8 CD") << "the song itself is never translated";
    EXPECT_EQ(run.err, c.report);
  }
}

TEST_F(ConvertToolTest, WritesTheSongIntoOut) {
  WriteFile("song.bas", "PLAY \"ML O3 C4\"");
  WriteFile("out.mml", "old song");
  const ToolRun run = Run("--convert qbasic song.bas -o out.mml");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Slurp(m_dir / "out.mml"), "T115 O4 C");
  // The converted song plays as a song of ours.
  const ToolRun trace = Run("--trace out.mml");
  EXPECT_EQ(trace.exitCode, 0);
  EXPECT_EQ(trace.out.substr(0, trace.out.find('\n')), "3 play 0 -15 0 44672");
}

TEST_F(ConvertToolTest, StandardInputIsNamedAsCompilersNameIt) {
  const ToolRun run = Run("--convert qbasic -", "PLAY \"ML O3 C Y\"");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "T115 O4 C");
  EXPECT_EQ(run.err, "<stdin>:1:15: note: 'Y' is not a PLAY command: skipped\n");
}

TEST_F(ConvertToolTest, OurOwnSongIsNotConvertedByAuto) {
  WriteFile("ours.mml", "T120 L8 CDE\r\n:\r\nL4 O3 C");
  const ToolRun run = Run("--convert auto ours.mml");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "orvel-render: ours.mml: no other dialect recognised (QBasic PLAY, MML@, chip-driver "
            "MML): nothing converted\n");
  const ToolRun demo = Run("--convert auto " + Quoted(ORVEL_DEMO_SONG));
  EXPECT_EQ(demo.exitCode, 2);
  EXPECT_EQ(demo.out, "");
  SetLocale("ja_JP.UTF-8");
  const ToolRun japanese = Run("--convert auto ours.mml");
  EXPECT_EQ(japanese.exitCode, 2);
  EXPECT_EQ(japanese.err,
            "orvel-render: ours.mml: ほかの形式 (QBasic PLAY, MML@, チップ音源ドライバ MML) "
            "とは認められません。何も変換しませんでした\n");
}

TEST_F(ConvertToolTest, BadArgumentsAndUnreadableFilesGiveTwo) {
  WriteFile("song.bas", "PLAY \"C\"");
  const struct {
    std::string arguments;
    std::string err;
  } cases[] = {
      {"--convert basic song.bas",
       "orvel-render: option --convert needs qbasic, mmlat, chip or auto, not 'basic'\n"},
      {"--convert", "orvel-render: option --convert needs a value\n"},
      {"--convert qbasic", "orvel-render: no song given (use - for standard input)\n"},
      {"--convert qbasic --trace song.bas",
       "orvel-render: --convert takes only a song and -o OUT\n"},
      {"--convert qbasic --check song.bas",
       "orvel-render: --convert takes only a song and -o OUT\n"},
      {"--convert qbasic --calls 10 song.bas",
       "orvel-render: --convert takes only a song and -o OUT\n"},
      {"--convert qbasic missing.bas", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ToolRun run = Run(c.arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    if (!c.err.empty()) {
      EXPECT_EQ(run.err, c.err);
    } else {
      EXPECT_NE(run.err.find("missing.bas"), std::string::npos) << run.err;
    }
  }
}

TEST_F(ConvertToolTest, AnUnwritableOutGivesOneAndLeavesNoSong) {
  WriteFile("song.bas", "PLAY \"C\"");
  fs::create_directory(m_dir / "folder");
  const ToolRun run = Run("--convert qbasic song.bas -o folder");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("orvel-render: cannot write 'folder': ", 0), 0u) << run.err;
  EXPECT_TRUE(fs::is_directory(m_dir / "folder"));
}

TEST_F(ConvertToolTest, HelpNamesConvert) {
  const ToolRun run = Run("--help");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.out.find("orvel-render --convert FROM SONG [-o OUT.mml]"), std::string::npos);
  EXPECT_NE(run.out.find("qbasic, mmlat, chip"), std::string::npos);
}

}  // namespace
