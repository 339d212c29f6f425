// orvel-render --check end to end: songs in, the exact diagnostics out, as compilers print them,
// and the exit status (0 for any song, 2 for bad arguments or a file that cannot be read).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/TempDir.h"
#include "tests/support/ToolRun.h"

namespace {

namespace fs = std::filesystem;

using tests::Quoted;
using tests::RunTool;
using tests::Slurp;
using tests::ToolRun;

// The output without the channels' length notes, which close every check.
std::string WithoutLengths(const std::string& out) {
  std::string kept;
  std::size_t begin = 0;
  while (begin < out.size()) {
    const std::size_t end = std::min(out.find('\n', begin), out.size() - 1) + 1;
    const std::string line = out.substr(begin, end - begin);
    const bool length = line.find(": note: channel ") != std::string::npos &&
                        (line.find(" lasts ") != std::string::npos ||
                         line.find(" loops forever from here") != std::string::npos);
    if (!length) kept += line;
    begin = end;
  }
  return kept;
}

class CheckToolTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(m_dir.empty()); }

  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(m_dir / name, std::ios::binary) << bytes;
  }

  // Runs the tool in the temporary folder, so that it names files as they are given.
  ToolRun Run(const std::string& arguments, const std::string& stdinBytes = "") {
    return RunTool(m_dir, ORVEL_RENDER_PATH, arguments, stdinBytes);
  }

  TempDir m_temp;
  const fs::path& m_dir = m_temp.Path();
};

TEST_F(CheckToolTest, PrintsEachDiagnosticAtItsLineAndColumn) {
  struct Case {
    std::string song;
    std::string options;
    std::string expected;
  } cases[] = {
      {"; intro\r\nT120 CDE R\r\n", "",
       "song.mml:1:1: warning: ';' is not a comment: it is ignored, and what follows it on the "
       "line is played; the 't' on this line sets the tempo to 10\n"
       "song.mml:1:3: warning: 'in' is not a command: ignored\n"
       "song.mml:1:5: warning: 'T' without a number sets the tempo to 10\n"
       "song.mml:1:7: warning: 'O' without a number sets the octave to 0\n"},
      {"CDE R\n; part 2\nT90 FGA R\n", "",
       "song.mml:2:1: warning: ';' is not a comment: it is ignored, and what follows it on the "
       "line is played; the 't' on this line sets the tempo to 10\n"
       "song.mml:2:6: warning: tempo 2 is beyond 10 to 300: played at 10\n"},
      {"\x82\xa0\x82\xa2\x82\xa4 C&D R", "",
       "song.mml:1:6: warning: '&' is ignored: notes cannot be tied; a longer length ('L=n' ticks, "
       "or a dot) makes a longer note\n"},
      {"\x89\xb9\x8ay\r\n\x82\xa0 V C R\r\n", "",
       "song.mml:2:3: warning: 'V' without a number sets the volume to 0\n"},
      {"\x89\xb9\x8ay\n\x82\xa0 V C R\n", "",
       "song.mml:2:3: warning: 'V' without a number sets the volume to 0\n"},
      {"C32 D3 E16. L30 F L=30 G L R", "",
       "song.mml:1:1: warning: length 32 is not one of 1, 2, 4, 8, 16: played with the default "
       "length (12 ticks)\n"
       "song.mml:1:5: warning: length 3 is not one of 1, 2, 4, 8, 16: played with the default "
       "length (12 ticks)\n"
       "song.mml:1:13: warning: length 30 is not one of 1, 2, 4, 8, 16: the default length stays "
       "as it was; 'L=30' would set 30 ticks\n"
       "song.mml:1:26: warning: 'L' without a number leaves the default length unchanged\n"},
      {"T500 C T5 D T+300 E V=150 F V+0 G R", "",
       "song.mml:1:1: warning: tempo 500 is beyond 10 to 300: played at 300\n"
       "song.mml:1:8: warning: tempo 5 is beyond 10 to 300: played at 10\n"
       "song.mml:1:13: warning: tempo 310 is beyond 10 to 300: held at 300\n"
       "song.mml:1:21: warning: volume 150 is beyond 0 to 100: stored as written, and a relative "
       "change brings it back within the range\n"
       "song.mml:1:29: warning: volume 150 is beyond 0 to 100: held at 100\n"},
      {"V90 V+20 C P-50 P-50 D K=-60 E O+20 F R", "",
       "song.mml:1:5: warning: volume 110 is beyond 0 to 100: held at 100\n"
       "song.mml:1:17: warning: pan -100 is beyond -63 to 63: held at -63\n"
       "song.mml:1:24: warning: key -60 is beyond -48 to 28: held at -48\n"
       "song.mml:1:32: warning: octave 22 is beyond 0 to 8: held at 8\n"},
      {"O=20 C R", "",
       "song.mml:1:1: warning: octave 20 is beyond 0 to 8: stored as written, and a relative "
       "change brings it back within the range\n"
       "song.mml:1:6: warning: this note's rate, 2147483647 Hz, is beyond what the device plays "
       "(100 to 7208960 Hz): it keeps the pitch its slot had\n"},
      // The highest note the commands' bounds reach plays at its pitch: nothing to say.
      {"O8 K28 B+ R", "", ""},
      {"]2 C R", "", "song.mml:1:1: warning: ']' with no '[' open: ignored with its count\n"},
      {"[CD]3 R", "", ""},
      {"[C]", "",
       "song.mml:1:3: note: ']' without a count repeats its loop forever: the channel never "
       "ends\n"},
      {"[T120] C", "",
       "song.mml:1:1: warning: this loop never reaches a note or rest: the channel stops here\n"
       "song.mml:1:6: note: ']' without a count repeats its loop forever: the channel never "
       "ends\n"},
      {"L16 [[[[[[[[[[[[[[[[[C]2]2]2]2]2]2]2]2]2]2]2]2]2]2]2]2 R", "",
       "song.mml:1:21: warning: '[' beyond 16 open loops opens none: it is dropped, and the last "
       "note sounds again for one tick\n"},
      {"CDE T120", "",
       "song.mml:1:5: note: the channel ends without a note or rest here: by this dialect's rule "
       "its last note sounds again for one tick (end with a rest to avoid it)\n"},
      {"CDE4\r\n:R", "",
       "song.mml:1:5: note: the channel ends without a note or rest here: by this dialect's rule "
       "its last note sounds again for one tick (end with a rest to avoid it)\n"},
      {"CDE\r\n:R", "", ""},
      {"C+ 4 R 4 E=8 Q=5 C. R", "",
       "song.mml:1:4: warning: '4' is ignored: a number counts only right after its command (a "
       "rest's length right after the R)\n"
       "song.mml:1:8: warning: '4' is ignored: a number counts only right after its command (a "
       "rest's length right after the R)\n"
       "song.mml:1:11: warning: '=8' is ignored: only O, K, L, V, P and T take '='\n"
       "song.mml:1:15: warning: '=5' is ignored: only O, K, L, V, P and T take '='\n"
       "song.mml:1:19: warning: '.' is ignored: a dot counts only right after a length's digits\n"},
      {"c#+ d-- R x y z", "",
       "song.mml:1:3: warning: '+' is ignored: a note takes one sharp or flat, right after its "
       "letter\n"
       "song.mml:1:7: warning: '-' is ignored: a note takes one sharp or flat, right after its "
       "letter\n"
       "song.mml:1:11: warning: 'x' is not a command: ignored\n"
       "song.mml:1:13: warning: 'y' is not a command: ignored\n"
       "song.mml:1:15: warning: 'z' is not a command: ignored\n"},
      {"@1 C R:@2 D R", "",
       "song.mml:1:1: warning: '@1' is ignored: the voices are chosen in the settings file, not in "
       "the song\n"
       "song.mml:1:8: warning: '@2' is ignored: the voices are chosen in the settings file, not in "
       "the song\n"},
      {"\xe3\x81\x82"
       "C R",
       "",
       "song.mml:1:1: warning: the text is UTF-8, not code page 932: each character reads as other "
       "bytes, which can take the command after it along\n"
       "song.mml:1:2: warning: the byte 0x82 starts a double-byte character, which takes the 'C' "
       "after it along: that command is not read\n"},
      {"C\x80"
       "D R",
       "",
       "song.mml:1:2: warning: the byte 0x80 starts a double-byte character, which takes the 'D' "
       "after it along: that command is not read\n"},
      {"C R:D R:E R:F R:G R", "--channels 3",
       "song.mml:1:13: warning: channel 4 is never played: 3 channels are driven\n"
       "song.mml:1:17: warning: channel 5 is never played: 3 channels are driven\n"},
      {"R:::::::::::::::: C", "--channels 16",
       "song.mml:1:19: warning: text after the 16th ':' is never played\n"},
  };
  for (const Case& c : cases) {
    WriteFile("song.mml", c.song);
    const ToolRun run = Run("--check " + c.options + " song.mml");
    EXPECT_EQ(run.exitCode, 0) << c.song;
    EXPECT_EQ(WithoutLengths(run.out), c.expected) << c.song;
    EXPECT_EQ(run.err, "") << c.song;
  }
}

TEST_F(CheckToolTest, CleanSongPrintsNothing) {
  WriteFile("clean.mml", "T120 L8 O4 V90\r\n[CDEFGAB>C<]2 R\r\n:\r\nO3 L2 [C G]2 R\r\n");
  const ToolRun run = Run("--check clean.mml");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(WithoutLengths(run.out), "");
  EXPECT_EQ(run.err, "");
}

TEST_F(CheckToolTest, DemoSongHasNoWarnings) {
  const ToolRun run = Run("--check " + Quoted(ORVEL_DEMO_SONG));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out.find(": warning: "), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "");
}

TEST_F(CheckToolTest, StandardInputIsNamedAsCompilersNameIt) {
  const ToolRun run = Run("--check -", "C & R");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(WithoutLengths(run.out),
            "<stdin>:1:3: warning: '&' is ignored: notes cannot be tied; a longer length ('L=n' "
            "ticks, or a dot) "
            "makes a longer note\n");
}

TEST_F(CheckToolTest, ChannelCountComesFromTheSettingsFile) {
  WriteFile("Orvel.ini", "[STATUS]\r\nTOTAL_CH=2\r\n");
  WriteFile("song.mml", "C R:D R:E R");
  const ToolRun fromIni = Run("--check --ini Orvel.ini song.mml");
  EXPECT_EQ(fromIni.exitCode, 0);
  EXPECT_EQ(WithoutLengths(fromIni.out),
            "song.mml:1:9: warning: channel 3 is never played: 2 channels are driven\n");
  const ToolRun given = Run("--check --ini Orvel.ini --channels 3 song.mml");
  EXPECT_EQ(given.exitCode, 0);
  EXPECT_EQ(WithoutLengths(given.out), "");
}

// After the diagnostics, each channel that sounds: how long it plays (at its first byte), or
// where its endless loop begins (at the '['). At T300 a call carries a tick from call 3 (0.03 s).
TEST_F(CheckToolTest, EachChannelsLengthAndWhereItsEndlessLoopStartsAreNotes) {
  struct Case {
    std::string song;
    std::string options;
    std::string expected;
  } cases[] = {
      {"T300 L4 CDE R", "", "song.mml:1:1: note: channel 1 lasts 0.80 s\n"},
      {"T300 CDE R\r\n:\r\nO3 L2 [C G]0", "",
       "song.mml:3:11: note: ']' without a count repeats its loop forever: the channel never "
       "ends\n"
       "song.mml:1:1: note: channel 1 lasts 0.80 s\n"
       "song.mml:3:7: note: channel 2 loops forever from here: its first pass begins at 0.03 s "
       "and takes 0.77 s\n"},
      // An empty channel and one of rests never sound: nothing to time.
      {"R4 R4 ::T300 C1", "--channels 3", "song.mml:1:9: note: channel 3 lasts 0.80 s\n"},
      {"T300 C1:D", "--channels 2",
       "song.mml:1:1: note: channel 1 lasts 0.80 s\nsong.mml:1:9: note: channel 2 lasts 0.22 s\n"},
  };
  for (const Case& c : cases) {
    WriteFile("song.mml", c.song);
    const ToolRun run = Run("--check " + c.options + " song.mml");
    EXPECT_EQ(run.exitCode, 0) << c.song;
    EXPECT_EQ(run.out, c.expected) << c.song;
    EXPECT_EQ(run.err, "") << c.song;
  }
}

// In Japanese when the locale's language is, as the window says it.
TEST_F(CheckToolTest, TheLengthNotesFollowTheLocalesLanguage) {
  WriteFile("song.mml", "T300 CDE R\r\n:O3 L2 [C G]0");
  struct Case {
    const char* environment;
    std::string expected;
  } cases[] = {
      {"LC_ALL= LC_MESSAGES= LANG=ja_JP.UTF-8",
       "song.mml:1:1: note: \u30C1\u30E3\u30F3\u30CD\u30EB 1 \u306E\u9577\u3055\u306F 0.80 "
       "\u79D2\n"
       "song.mml:2:8: note: \u30C1\u30E3\u30F3\u30CD\u30EB 2 "
       "\u306F\u3053\u3053\u304B\u3089\u7D42\u308F\u308A\u306A\u304F\u7E70\u308A\u8FD4\u3057"
       "\u307E\u3059: 1 \u56DE\u76EE\u306F 0.03 \u79D2\u304B\u3089\u30011 \u56DE 0.77 \u79D2\n"},
      {"LC_ALL=ja_JP.UTF-8 LANG=C",
       "song.mml:1:1: note: \u30C1\u30E3\u30F3\u30CD\u30EB 1 \u306E\u9577\u3055\u306F 0.80 "
       "\u79D2\n"},
      {"LC_ALL=C LANG=ja_JP.UTF-8", "song.mml:1:1: note: channel 1 lasts 0.80 s\n"},
  };
  for (const Case& c : cases) {
    const std::string command = "cd " + Quoted(m_dir.string()) + " && env " + c.environment + " " +
                                Quoted(ORVEL_RENDER_PATH) +
                                " --check song.mml >out.txt 2>err.txt </dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << c.environment;
    const std::string out = Slurp(m_dir / "out.txt");
    EXPECT_NE(out.find(c.expected), std::string::npos) << c.environment << ": " << out;
  }
}

TEST_F(CheckToolTest, BadArgumentsAndUnreadableFilesGiveTwo) {
  WriteFile("song.mml", "C");
  fs::create_directory(m_dir / "folder");
  const std::string cases[] = {
      "--check missing.mml",
      "--check folder",
      "--check --trace song.mml",
      "--check -o out.wav song.mml",
      "--check --bogus song.mml",
      "--check",
      "--check --ini missing.ini song.mml",
  };
  for (const std::string& arguments : cases) {
    const ToolRun run = Run(arguments);
    EXPECT_EQ(run.exitCode, 2) << arguments;
    EXPECT_EQ(run.out, "") << arguments;
    EXPECT_NE(run.err, "") << arguments;
  }
}

}  // namespace
