// The converted text of small songs, exactly, with what each conversion reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/Convert.h"
#include "tests/convert/ConvertCases.h"

namespace {

std::string Report(const ConversionReport& report) {
  std::string lines;
  for (const ConversionNote& note : report) {
    lines += std::to_string(note.line) + ":" + std::to_string(note.column) + ": " +
             ConversionMessage(note, MessageLanguage::English) + "\n";
  }
  return lines;
}

struct TextCase {
  Dialect from;
  std::string source;
  std::string song;
  std::string report;
};

TEST(ConvertTextTest, WritesEachSongInOurDialect) {
  using namespace convert_cases;
  const TextCase cases[] = {
      // T120 is 115 on our clock; MN sounds 7/8: a gate of 2 (Q9 from a quarter note) silences
      // the last tick of a quarter and of an eighth note; the dotted half's gate of 5 comes from
      // Q1 read at a length of 5.
      {Dialect::QBasic, kQBasicBare, "T115 O4 Q9 CD L8 EE L4 R L=5 Q1 L2. G", ""},
      // 32nd and 64th notes and thirds become '=' ticks, the rounding carried on.
      {Dialect::QBasic, kQBasicLengths,
       "T144 O3 L16 CD L=2 E L=1 FGAB O4 C L=15 C O1 L=16 C O7 B O4 L8. Q7 C", ""},
      {Dialect::QBasic, kQBasicProgram, "T115 O4 L8 Q7 CDEF\r\nL4 G:\r\nL2 R O3 L4 Q9 G", ""},
      {Dialect::MmlAt, kMmlAtParts, "T115 V100 O4 L8 CDEF L4. G L8 R O5 L4. C:\r\nV32 O3 L2 CG",
       ""},
      {Dialect::MmlAt, kMmlAtDefaults, "T115 V32 O4 L=5 CD O5 L16 C O3 L4 C", ""},
      {Dialect::Chip, kChipParts, "T115 V43 O4 L8 CDEFEF L4. G:\r\nO3 CRC",
       "1:1: header '#title' dropped\n"
       "3:18: '@' (the part's instrument) is dropped: the channel plays its own voice; later "
       "ones in this part are dropped too\n"},
      // What cannot be carried over, at its place.
      {Dialect::QBasic, "O9 C X\"A$\"; V5 D Z", "T115 O5 Q9 CD",
       "1:1: 'O' needs an octave 0 to 6: skipped\n"
       "1:6: 'X' runs a string held in a variable: it cannot be converted\n"
       "1:13: 'V' is no PLAY command of QBasic: skipped\n"
       "1:18: 'Z' is not a PLAY command: skipped\n"},
      {Dialect::QBasic, "10 PLAY \"C\" + B$, \"D\"\r\n20 PLAY \"E\"",
       "T115 O5 Q9 C\r\nE:\r\nO5 Q9 D",
       "1:15: 'B$' is not a string written in the program: skipped\n"},
      // A string changed by something other than written strings is no longer known.
      {Dialect::QBasic, "A$ = \"C\"\nA$ = A$ + STR$(4)\nPLAY A$\n", "",
       "3:6: 'A$' is not a string written in the program: skipped\n"},
      // Tempos our clock cannot reach; a long run of stray bytes is one note.
      {Dialect::MmlAt, "MML@t400c$$$$d;", "V32 T300 O4 CD",
       "1:5: tempo 400 is beyond what plays here (10.4 to 312.5 quarter notes a minute): played "
       "at 312.5\n"
       "1:10: '$' is not a command: skipped\n"},
      // Columns count characters as the editor shows them: UTF-8 here.
      {Dialect::Chip, "; \xE6\x9B\xB2\nA o4 c \xE3\x81\x82 d q4 k1 L\n", "T115 O4 CD",
       "2:8: a byte that is not a command is skipped\n"
       "2:12: 'q' (gate) is dropped: notes sound their whole length\n"
       "2:15: 'k' has no counterpart here: skipped (later commands of this part without one are "
       "skipped too)\n"
       "2:18: 'L' (where the song repeats from) is dropped: the song plays once\n"},
      // A loop with a break: the last pass leaves at '|'.
      {Dialect::Chip, "A l8 [c|d]3 e\n", "T115 O4 L8 CDCDCE", ""},
      // Eight 64th notes (3/4 of a tick each) would start up to 2 ticks late: at twice the tempo
      // each has a tick of its own. At T200 our clock cannot go twice as fast: said so.
      {Dialect::QBasic, "T120 ML O3 L64 CECECECE",
       "T230 O4 L=2 C L=1 E L=2 C L=1 E L=2 C L=1 E L=2 C L=1 E", ""},
      {Dialect::QBasic, "T200 ML O3 L64 CECECECE", "T192 O4 L=1 CECECECE",
       "1:23: notes too short for our clock at this tempo: this one starts 2 ticks late, and the "
       "notes after it catch up\n"},
      // An unclosed loop, and parts beyond the three melodic channels.
      {Dialect::Chip, "A [c\nB c\nC c\nD c\n", "T115 O4 C:\r\nO4 C:\r\nO4 C:\r\nO4 C",
       "1:3: '[' without its ']': played once\n"
       "4:1: this part is channel 4, which plays noise unless the settings give it another "
       "voice\n"},
      // Our own songs are never changed.
      {Dialect::Ours, "T120 CDE:\r\nFGA", "T120 CDE:\r\nFGA", ""},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.source);
    const Conversion conversion = ConvertSong(c.source, c.from);
    EXPECT_EQ(conversion.song, c.song);
    EXPECT_EQ(Report(conversion.report), c.report);
  }
}

TEST(ConvertTextTest, DialectNames) {
  EXPECT_EQ(DialectFromName("qbasic"), Dialect::QBasic);
  EXPECT_EQ(DialectFromName("mmlat"), Dialect::MmlAt);
  EXPECT_EQ(DialectFromName("chip"), Dialect::Chip);
  EXPECT_EQ(DialectFromName("auto"), std::nullopt);
  EXPECT_STREQ(DialectName(Dialect::QBasic), "QBasic PLAY");
  EXPECT_STREQ(DialectName(Dialect::MmlAt), "MML@");
  EXPECT_STREQ(DialectName(Dialect::Chip), "chip-driver MML");
}

}  // namespace
