// What the windows show beside and below the song editor, and how its view follows the song.
#include "app/core/EditorView.h"

#include <gtest/gtest.h>

#include <string>

#include "app/check/SongCheck.h"
#include "app/core/WindowLayout.h"

namespace {

TEST(EditorViewTest, TheMarginHasRoomForTheLargestLineNumberAndAtLeastTwoDigits) {
  struct Case {
    int lines;
    int digits;
  };
  for (const Case& c : {Case{0, 2}, Case{1, 2}, Case{9, 2}, Case{10, 2}, Case{99, 2}, Case{100, 3},
                        Case{999, 3}, Case{1000, 4}, Case{123456, 6}}) {
    EXPECT_EQ(LineNumberDigits(c.lines), c.digits) << c.lines << " lines";
  }
}

TEST(EditorViewTest, TheNumbersShownAreThoseOfTheLinesInView) {
  struct Case {
    int first, shown, count;
    LineNumberRange range;
  };
  for (const Case& c : {
           Case{0, 10, 3, {1, 3}},      // a short song: all its lines
           Case{0, 10, 40, {1, 10}},    // the top of a long one
           Case{25, 10, 40, {26, 35}},  // scrolled
           Case{35, 10, 40, {36, 40}},  // its end, with room to spare below
           Case{0, 10, 0, {1, 0}},      // no line at all
           Case{5, 0, 40, {6, 5}},      // an editor too low for one line
           Case{-3, 2, 40, {1, 2}},     // a bad first line counts as the top
       }) {
    EXPECT_EQ(VisibleLineNumbers(c.first, c.shown, c.count), c.range)
        << c.first << " +" << c.shown << " of " << c.count;
  }
}

TEST(EditorViewTest, FindingsListConversionNotesFirstThenTheCheckersAtTheirEditorPlaces) {
  // Line 2 begins after a CR LF, line 3 after a lone LF; the double-byte character counts one.
  const std::string song = "CDE\r\n\x82\xa0T C\nV R";
  ConversionReport report(1);
  report[0].line = 4;
  report[0].column = 7;
  std::vector<SongDiagnostic> diagnostics(3);
  diagnostics[0].begin = 7;  // the T
  diagnostics[0].message = "first";
  diagnostics[1].begin = 11;  // the V
  diagnostics[1].message = "second";
  diagnostics[2].begin = 1;  // out of text order: the D
  diagnostics[2].message = "third";
  const std::vector<FindingEntry> entries = FindingEntries(report, song, diagnostics);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].place, "4:7");
  EXPECT_TRUE(entries[0].converted);
  EXPECT_EQ(entries[0].offset, -1) << "a conversion's place is not in the editor";
  EXPECT_EQ(entries[0].message, ConversionMessage(report[0], MessageLanguage::Japanese));
  EXPECT_EQ(entries[1], (FindingEntry{"2:2", "first", false, 7}));
  EXPECT_EQ(entries[2], (FindingEntry{"3:1", "second", false, 11}));
  EXPECT_EQ(entries[3], (FindingEntry{"1:2", "third", false, 1}));
}

TEST(EditorViewTest, FindingsListOfTheCheckersOwnFindingsGoesToEachFindingsFirstByte) {
  const std::string song = "T120 L4\r\nCDE V\r\nO";
  const std::vector<SongDiagnostic> found = CheckSong(song, 4, CheckLanguage::Japanese);
  ASSERT_FALSE(found.empty());
  const std::vector<FindingEntry> entries = FindingEntries({}, song, found);
  ASSERT_EQ(entries.size(), found.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(entries[i].offset, found[i].begin);
    // For a song in code page 932 the checker counts places as the editor does.
    EXPECT_EQ(entries[i].place,
              std::to_string(found[i].line) + ":" + std::to_string(found[i].column));
  }
}

TEST(EditorViewTest, FollowingTakesTheNoteOfTheCursorsChannel) {
  const std::string song = "CDE:EFG:GAB";  // channels begin at bytes 0, 4 and 8
  std::array<std::int32_t, 16> notes{};
  notes.fill(-1);
  notes[0] = 2;
  notes[1] = 5;
  notes[2] = 9;
  const auto size = static_cast<std::int32_t>(song.size());
  struct Case {
    std::int32_t cursor, driven, note;
  };
  for (const Case& c : {
           Case{0, 3, 2},   // in the first channel
           Case{4, 3, 5},   // the second
           Case{3, 3, 2},   // just after the first's last byte: still the first
           Case{10, 3, 9},  // the third
           Case{10, 2, 2},  // the third is not driven: the first channel's note
           Case{99, 3, 9},  // a cursor past the end: at the end
       }) {
    EXPECT_EQ(FollowedNoteOffset(song.c_str(), size, c.cursor, notes, c.driven), c.note)
        << "cursor " << c.cursor << ", " << c.driven << " channels";
  }
  notes[1] = -1;
  EXPECT_EQ(FollowedNoteOffset(song.c_str(), size, 4, notes, 3), -1) << "no note read yet";
  notes[1] = 40;
  EXPECT_EQ(FollowedNoteOffset(song.c_str(), size, 4, notes, 3), -1) << "outside the song";
  EXPECT_EQ(FollowedNoteOffset(nullptr, 0, 0, notes, 3), -1);
}

TEST(EditorViewTest, FollowingMovesTheViewOnlyWhenTheNoteIsOutOfIt) {
  struct Case {
    int note, first, shown;
    std::optional<int> top;
  };
  for (const Case& c : {
           Case{0, 0, 9, std::nullopt},  // in view at the top
           Case{8, 0, 9, std::nullopt},  // the last line in view
           Case{9, 0, 9, 6},             // just below: a third of the way down
           Case{40, 0, 9, 37},           // far below
           Case{2, 30, 9, 0},            // above, near the start: not before the first line
           Case{20, 30, 9, 17},          // above
           Case{5, 0, 0, 5},             // too low for a line: the note on top
       }) {
    EXPECT_EQ(FollowTopLine(c.note, c.first, c.shown), c.top)
        << "note line " << c.note << ", view " << c.first << " +" << c.shown;
  }
}

TEST(EditorViewTest, AListBelowTheEditorTakesItsLowerPartNeverMoreThanHalf) {
  struct Case {
    int below;
    EditorSplit split;
  };
  const LayoutRect editor{10, 20, 300, 200};
  for (const Case& c : {
           Case{0, {{10, 20, 300, 200}, {10, 220, 300, 0}}},
           Case{60, {{10, 20, 300, 140}, {10, 160, 300, 60}}},
           Case{150, {{10, 20, 300, 100}, {10, 120, 300, 100}}},  // held at half
           Case{-5, {{10, 20, 300, 200}, {10, 220, 300, 0}}},
       }) {
    EXPECT_EQ(SplitBelowEditor(editor, c.below), c.split) << c.below;
  }
}

TEST(EditorViewTest, AWindowComesBackAtItsKeptSizeNeverBelowItsLeast) {
  struct Case {
    int width, height;
    LayoutSize size;
  };
  const LayoutSize least{700, 400};
  for (const Case& c : {
           Case{0, 0, least},           // nothing kept
           Case{900, 0, least},         // half a size is none
           Case{900, 600, {900, 600}},  // kept
           Case{500, 600, {700, 600}},  // narrower than the least
           Case{900, 100, {900, 400}},  // lower than the least
           Case{-900, -600, least},
       }) {
    EXPECT_EQ(KeptWindowSize(c.width, c.height, least), c.size) << c.width << " x " << c.height;
  }
}

}  // namespace
