// orvel-render --check end to end: songs in, the exact diagnostics out, as compilers print them,
// in English or, in a Japanese locale, in Japanese; and the exit status (0 for any song, 1 with
// --strict when there is a warning, 2 for bad arguments or a file that cannot be read).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

class CheckToolTest : public tests::ToolInFolder {};

TEST_F(CheckToolTest, PrintsEachDiagnosticAtItsLineAndColumn) {
  struct Case {
    std::string song;
    std::string options;
    std::string expected;
  } cases[] = {
      {"; intro\r\nT120 CDE R\r\n", "",
       "song.mml:1:1: note: this looks like chip-driver MML: ';' starts a comment there but is "
       "ignored here, and what follows it is played; orvel-render --convert chip converts it\n"
       "song.mml:1:1: warning: ';' is not a comment: it is ignored, and what follows it on the "
       "line is played; the 't' on this line sets the tempo to 10\n"
       "song.mml:1:3: warning: 'in' is not a command: ignored\n"
       "song.mml:1:5: warning: 'T' without a number sets the tempo to 10\n"
       "song.mml:1:7: warning: 'O' without a number sets the octave to 0\n"},
      {"CDE R\n; part 2\nT90 FGA R\n", "",
       "song.mml:2:1: note: this looks like chip-driver MML: ';' starts a comment there but is "
       "ignored here, and what follows it is played; orvel-render --convert chip converts it\n"
       "song.mml:2:1: warning: ';' is not a comment: it is ignored, and what follows it on the "
       "line is played; the 't' on this line sets the tempo to 10\n"
       "song.mml:2:3: warning: 'P' without a number sets the pan to 0, the centre\n"
       "song.mml:2:6: warning: tempo 2 is beyond 10 to 300: played at 10\n"},
      {"\x82\xa0\x82\xa2\x82\xa4 C&D R", "",
       "song.mml:1:6: note: this looks like chip-driver MML: '&' ties notes there but is ignored "
       "here; orvel-render --convert chip converts it\n"
       "song.mml:1:6: warning: '&' is ignored: notes cannot be tied; a longer length ('L=n' ticks, "
       "or a dot) makes a longer note\n"},
      {"\x89\xb9\x8ay\r\n\x82\xa0 V C R\r\n", "",
       "song.mml:2:3: warning: 'V' without a number sets the volume to 0\n"},
      {"\x89\xb9\x8ay\n\x82\xa0 V C R\n", "",
       "song.mml:2:3: warning: 'V' without a number sets the volume to 0\n"},
      {"C32 D3 E16. L30 F L=30 G L R", "",
       "song.mml:1:1: warning: length 32 is not one of 1, 2, 4, 8, 16: played with the default "
       "length (12 ticks); a 1/32 note is 1.5 ticks, no whole number: a pair of them is 3 ticks, "
       "as 'L=2' 'L=1'\n"
       "song.mml:1:5: warning: length 3 is not one of 1, 2, 4, 8, 16: played with the default "
       "length (12 ticks); a 1/3 note is 16 ticks: 'L=16' before the note gives it (a note's own "
       "length takes no '=')\n"
       "song.mml:1:13: warning: length 30 is not one of 1, 2, 4, 8, 16: the default length stays "
       "as it was; a 1/30 note is 1.6 ticks, no whole number: 5 of them make 8 ticks, as 'L=2' "
       "'L=2' 'L=2' 'L=1' 'L=1'\n"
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
       "song.mml:1:6: warning: this note is too high for the device (100 to 7208960 Hz): it keeps "
       "the pitch its slot had\n"},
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
       "rest's length right after the R); 1 more like it on this line\n"
       "song.mml:1:11: warning: '=8' is ignored: only O, K, L, V, P and T take '='; 1 more like it "
       "on this line\n"
       "song.mml:1:14: warning: 'Q' without a number turns staccato off\n"
       "song.mml:1:19: warning: '.' is ignored: a dot counts only right after a length's digits\n"},
      {"c#+ d-- R x y z", "",
       "song.mml:1:3: warning: '+' is ignored: a note takes one sharp or flat, right after its "
       "letter; 1 more like it on this line\n"
       "song.mml:1:11: warning: 'x' is not a command: ignored; 2 more like it on this line\n"},
      {"@1 C R:@2 D R", "",
       "song.mml:1:1: warning: '@1' is ignored: the voices are chosen in the settings file, not in "
       "the song; 1 more like it on this line\n"},
      // The byte 0x82 is the last of the UTF-8 character あ, whose column it has.
      {"\xe3\x81\x82"
       "C R",
       "",
       "song.mml:1:1: warning: the text is UTF-8, not code page 932: each character reads as other "
       "bytes, which can take the command after it along\n"
       "song.mml:1:1: warning: the byte 0x82 starts a double-byte character, which takes the 'C' "
       "after it along: that command is not read\n"},
      {"C\x80"
       "D R",
       "",
       "song.mml:1:2: warning: the byte 0x80 starts a double-byte character, which takes the 'D' "
       "after it along: that command is not read\n"},
      {"C R:D R:E R:F R:G R", "--channels 3",
       "song.mml:1:13: note: channel 4 is never played: 3 channels are driven\n"
       "song.mml:1:17: note: channel 5 is never played: 3 channels are driven\n"},
      {"R:::::::::::::::: C", "--channels 16",
       "song.mml:1:19: warning: text after the 16th ':' is never played\n"},
      // Another dialect's marks: named once, at the first, with the converter for it.
      {"T120 O3 L8 CDE P4 EDC P2 C", "",
       "song.mml:1:16: note: this looks like QBasic PLAY: 'P4' is a pause there but pan here; "
       "orvel-render --convert qbasic converts it\n"},
      {"MML@t120l8o4cde>c,o3g4;", "",
       "song.mml:1:1: note: this looks like MML@: 'MML@' starts a tune there and is ignored here, "
       "and its '>' and '<' go the other way; orvel-render --convert mmlat converts it\n"
       "song.mml:1:1: warning: 'MM' is not a command: ignored; 1 more like it on this line\n"
       "song.mml:1:3: warning: 'L' without a number leaves the default length unchanged\n"
       "song.mml:1:4: warning: '@' is ignored: the voices are chosen in the settings file, not in "
       "the song\n"
       "song.mml:1:23: warning: ';' is not a comment: it is ignored, and what follows it on the "
       "line is played\n"
       "song.mml:1:23: note: the channel ends without a note or rest here: by this dialect's rule "
       "its last note sounds again for one tick (end with a rest to avoid it)\n"},
      {"#title Song\r\nA t120 o4 l8 cdef\r\nB o3 l4 c\r\n", "",
       "song.mml:1:1: note: this looks like chip-driver MML: '#title' is a header line there but "
       "commands here; orvel-render --convert chip converts it\n"
       "song.mml:1:1: warning: '#' is ignored: a '#' line is no header here; the letters after it "
       "are read as commands\n"
       "song.mml:1:2: warning: 'T' without a number sets the tempo to 10; 1 more like it on this "
       "line\n"
       "song.mml:1:3: warning: 'i' is not a command: ignored; 2 more like it on this line\n"
       "song.mml:1:5: warning: 'L' without a number leaves the default length unchanged\n"
       "song.mml:1:9: warning: 'O' without a number sets the octave to 0\n"},
      {"A t120 o4 cde\nB o3 cde\n", "",
       "song.mml:1:1: note: this looks like chip-driver MML: 'A' at a line's start names a part "
       "there but is a note here: the parts play one after another on one channel; orvel-render "
       "--convert chip converts it\n"},
      {"c4+16 d4^8 R", "",
       "song.mml:1:1: note: this looks like chip-driver MML: 'c4+16' adds lengths there but here "
       "the '+' and what follows are ignored; orvel-render --convert chip converts it\n"
       "song.mml:1:3: warning: '+16' is ignored: lengths are not added here; 'L=n' sets a length "
       "of n ticks (a whole note is 48); 1 more like it on this line\n"},
      {"v12 c v10 d r", "",
       "song.mml:1:1: note: this looks like chip-driver MML: 'v12' is on a 0-15 scale there but "
       "0-100 here, so it plays much quieter; orvel-render --convert chip converts it\n"},
      // Dots that add nothing, lengths of zero, a loop never closed, commands without numbers.
      {"C4.. L8... D R", "",
       "song.mml:1:4: warning: only one dot counts: the length is 18 ticks, as with one dot\n"
       "song.mml:1:9: warning: only one dot counts: the length is 9 ticks, as with one dot\n"},
      {"L=0 C L= D L+3. E R", "",
       "song.mml:1:1: warning: 'L=0' sets the default length to 0 ticks: each note then lasts one "
       "tick\n"
       "song.mml:1:7: warning: 'L=' sets the default length to 0 ticks: each note then lasts one "
       "tick\n"
       "song.mml:1:15: warning: a dot after a relative length has no effect\n"},
      {"[C D R", "",
       "song.mml:1:1: warning: '[' is never closed: its body plays once, to the channel's end\n"},
      {"K C P D Q E R", "",
       "song.mml:1:1: warning: 'K' without a number sets the key to 0\n"
       "song.mml:1:5: warning: 'P' without a number sets the pan to 0, the centre\n"
       "song.mml:1:9: warning: 'Q' without a number turns staccato off\n"},
      {"[3 C]2 R", "",
       "song.mml:1:2: warning: '3' is ignored: a loop's count goes after its ']' ('[CD]3' plays CD "
       "three times)\n"},
      // Lengths the table lacks: the ticks they are, and how to write them.
      {"C12 C6 C24 C64 C5 C12. L12 R", "",
       "song.mml:1:1: warning: length 12 is not one of 1, 2, 4, 8, 16: played with the default "
       "length (12 ticks); a 1/12 note is 4 ticks: 'L=4' before the note gives it (a note's own "
       "length takes no '=')\n"
       "song.mml:1:5: warning: length 6 is not one of 1, 2, 4, 8, 16: played with the default "
       "length (12 ticks); a 1/6 note is 8 ticks: 'L=8' before the note gives it (a note's own "
       "length takes no '=')\n"
       "song.mml:1:8: warning: length 24 is not one of 1, 2, 4, 8, 16: played with the default "
       "length (12 ticks); a 1/24 note is 2 ticks: 'L=2' before the note gives it (a note's own "
       "length takes no '=')\n"
       "song.mml:1:12: warning: length 64 is not one of 1, 2, 4, 8, 16: played with the default "
       "length (12 ticks); a 1/64 note is 0.75 ticks, less than one: the shortest length is 'L=1'\n"
       "song.mml:1:16: warning: length 5 is not one of 1, 2, 4, 8, 16: played with the default "
       "length (12 ticks); a 1/5 note is 9.6 ticks, no whole number: 5 of them make 48 ticks, as "
       "'L=10' 'L=10' 'L=10' 'L=9' 'L=9'\n"
       "song.mml:1:19: warning: length 12 is not one of 1, 2, 4, 8, 16: played with the default "
       "length (12 ticks); a dotted 1/12 note is 6 ticks: 'L=6' before the note gives it (a note's "
       "own length takes no '=')\n"
       "song.mml:1:24: warning: length 12 is not one of 1, 2, 4, 8, 16: the default length stays "
       "as it was; a 1/12 note is 4 ticks: 'L=4' gives it\n"},
      // Lines end at CR, CR LF and LF; a UTF-8 text's columns count its characters.
      {"C R\rx R\r\n y\nz R", "",
       "song.mml:2:1: warning: 'x' is not a command: ignored\n"
       "song.mml:3:2: warning: 'y' is not a command: ignored\n"
       "song.mml:4:1: warning: 'z' is not a command: ignored\n"},
      {"\xe3\x81\x82\xe3\x81\x84 x C R", "",
       "song.mml:1:1: warning: the text is UTF-8, not code page 932: each character reads as other "
       "bytes, which can take the command after it along\n"
       "song.mml:1:4: warning: 'x' is not a command: ignored\n"},
      // Warnings of one kind on one line come as one; channels beyond the count are checked.
      {"x x x x C R", "",
       "song.mml:1:1: warning: 'x' is not a command: ignored; 3 more like it on this line\n"},
      {"C R:D x R:E y R", "--channels 1",
       "song.mml:1:5: note: channel 2 is never played: 1 channel is driven\n"
       "song.mml:1:7: warning: 'x' is not a command: ignored; 1 more like it on this line\n"
       "song.mml:1:11: note: channel 3 is never played: 1 channel is driven\n"},
  };
  for (const Case& c : cases) {
    WriteFile("song.mml", c.song);
    const ToolRun run = Run("--check " + c.options + " song.mml");
    EXPECT_EQ(run.exitCode, 0) << c.song;
    EXPECT_EQ(WithoutLengths(run.out), c.expected) << c.song;
    EXPECT_EQ(run.err, "") << c.song;
  }
}

TEST_F(CheckToolTest, JapaneseLocaleGivesJapaneseMessages) {
  WriteFile("song.mml", "C32 & T120 P4 R");
  struct Case {
    const char* locale;
    std::string expected;
  } cases[] = {
      {"ja_JP.UTF-8",
       "song.mml:1:1: warning: \u9577\u3055 32 \u306f 1, 2, 4, 8, 16 \u306e\u3069\u308c\u3067\u3082"
       "\u306a\u3044\u305f\u3081\u3001\u65e2\u5b9a\u306e\u9577\u3055 (12 \u30c6\u30a3\u30c3"
       "\u30af) \u3067\u6f14\u594f\u3055\u308c\u307e\u3059\u3002"
       "32\u5206\u97f3\u7b26\u306f 1.5 "
       "\u30c6\u30a3\u30c3\u30af\u3067\u6574\u6570\u306b\u306a\u308a\u307e\u305b\u3093\u3002"
       "2 "
       "\u3064\u7d44\u306a\u3089 3 \u30c6\u30a3\u30c3\u30af\u3067 'L=2' 'L=1' \u3068\u66f8\u304d"
       "\u307e\u3059\n"
       "song.mml:1:5: warning: '&' "
       "\u306f\u7121\u8996\u3055\u308c\u307e\u3059\u3002\u97f3\u7b26\u306f"
       "\u3064\u306a\u3052\u3089\u308c\u307e\u305b\u3093\u3002\u9577\u3044\u97f3\u306f\u9577\u3055"
       " ('L=n' \u306e\u30c6\u30a3\u30c3\u30af\u6570\u304b\u4ed8\u70b9) \u3067\u66f8\u304d\u307e"
       "\u3059\n"
       "song.mml:1:12: note: QBasic PLAY \u306e\u3088\u3046\u3067\u3059\u3002'P4' "
       "\u306f\u305d\u3061\u3089\u3067\u306f\u4f11\u7b26\u3067\u3059\u304c\u3001\u3053\u3053\u3067"
       "\u306f\u30d1\u30f3\u3067\u3059\u3002orvel-render --convert qbasic "
       "\u3067\u5909\u63db\u3067\u304d\u307e\u3059\n"
       // The channel's length, a note in the same language.
       "song.mml:1:1: note: \u30c1\u30e3\u30f3\u30cd\u30eb 1 \u306e\u9577\u3055\u306f 1.09 "
       "\u79d2\n"},
      {"en_GB.UTF-8",
       "song.mml:1:1: warning: length 32 is not one of 1, 2, 4, 8, 16: played with the default "
       "length (12 ticks); a 1/32 note is 1.5 ticks, no whole number: a pair of them is 3 ticks, "
       "as "
       "'L=2' 'L=1'\n"
       "song.mml:1:5: warning: '&' is ignored: notes cannot be tied; a longer length ('L=n' ticks, "
       "or a dot) makes a longer note\n"
       "song.mml:1:12: note: this looks like QBasic PLAY: 'P4' is a pause there but pan here; "
       "orvel-render --convert qbasic converts it\n"
       "song.mml:1:1: note: channel 1 lasts 1.09 s\n"},
  };
  for (const Case& c : cases) {
    SetLocale(c.locale);
    const ToolRun run = Run("--check song.mml");
    EXPECT_EQ(run.exitCode, 0) << c.locale;
    EXPECT_EQ(run.out, c.expected) << c.locale;
    EXPECT_EQ(run.err, "") << c.locale;
  }
}

TEST_F(CheckToolTest, StrictExitsOneWhenThereIsAWarning) {
  struct Case {
    std::string song;
    int plain;
    int strict;
  } cases[] = {
      {"C D E R", 0, 0},
      {"[C]", 0, 0},            // a note only
      {"C & R", 0, 1},          // a warning
      {"v12 c v10 d r", 0, 0},  // another dialect's mark is a note
  };
  for (const Case& c : cases) {
    WriteFile("song.mml", c.song);
    EXPECT_EQ(Run("--check song.mml").exitCode, c.plain) << c.song;
    const ToolRun strict = Run("--check --strict song.mml");
    EXPECT_EQ(strict.exitCode, c.strict) << c.song;
    EXPECT_EQ(strict.out, Run("--check song.mml").out) << c.song;
  }
  const ToolRun alone = Run("--strict song.mml");
  EXPECT_EQ(alone.exitCode, 2);
  EXPECT_NE(alone.err, "");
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
            "song.mml:1:9: note: channel 3 is never played: 2 channels are driven\n");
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

// One output, one encoding: the checker's messages and the channels' lengths alike, in UTF-8 or,
// where the locale names Shift JIS, in code page 932; the song's name as it was given.
TEST_F(CheckToolTest, TheWholeOutputIsInTheLocalesEncoding) {
  const std::string name = "\xE6\x9B\xB2.mml";  // a UTF-8 file name, left as it is
  WriteFile(name, "T300 CDE & R\r\n:O3 L2 [C G]0");
  const std::string utf8 =
      "'&' は無視されます。音符はつなげられません。長い音は長さ ('L=n' のティック数か付点) "
      "で書きます\n"
      "%:2:12: note: 回数のない ']' はループを永久に繰り返し、チャンネルが終わりません\n"
      "%:1:1: note: チャンネル 1 の長さは 0.80 秒\n"
      "%:2:8: note: チャンネル 2 はここから終わりなく繰り返します: 1 回目は 0.03 秒から、1 回 "
      "0.77 秒\n";
  const std::string cp932 = EncodeCp932(
      u"'&' は無視されます。音符はつなげられません。長い音は長さ ('L=n' のティック数か付点) "
      u"で書きます\n"
      u"%:2:12: note: 回数のない ']' はループを永久に繰り返し、チャンネルが終わりません\n"
      u"%:1:1: note: チャンネル 1 の長さは 0.80 秒\n"
      u"%:2:8: note: チャンネル 2 はここから終わりなく繰り返します: 1 回目は 0.03 秒から、1 回 "
      u"0.77 秒\n");
  auto named = [&](const std::string& text) {
    std::string out = name + ":1:10: warning: ";
    for (char c : text) out += c == '%' ? name : std::string(1, c);
    return out;
  };
  const struct {
    const char* locale;
    std::string expected;
  } cases[] = {
      {"ja_JP.UTF-8", named(utf8)},
      {"ja_JP.SJIS", named(cp932)},
      {"ja_JP.Shift_JIS", named(cp932)},
  };
  for (const auto& c : cases) {
    SetLocale(c.locale);
    const ToolRun run = Run("--check " + Quoted(name));
    EXPECT_EQ(run.exitCode, 0) << c.locale;
    EXPECT_EQ(run.out, c.expected) << c.locale;
    EXPECT_EQ(run.err, "") << c.locale;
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
