// The playing notes: the editor highlight and the keyboard strip's marks, refreshed by hand after
// timer calls fired by hand. At tempo 100 the first tick falls on the third call and a tick comes
// every third call after it.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <vector>

#include "app/ui/Orvel_mfcDlg.h"
#include "app/ui/PlayingNotesView.h"
#include "app/ui/SongDiagnosticsView.h"
#include "tests/ui/ShownDialog.h"
#include "tests/ui/UiTestSupport.h"

namespace {

using Note = PlayingNotesView::Note;

class PlayingDialog : public uitest::ShownDialog {
 protected:
  QPlainTextEdit& Editor() { return *qobject_cast<QPlainTextEdit*>(dialog.Control(1003)); }
  PlayingNotesView& View() { return dialog.PlayingNotes(); }

  // Fires the clock up to timer call number `call` since Play, then refreshes as the view's
  // timer would.
  void RunTo(int call) {
    for (; m_calls < call; ++m_calls) timer.Fire();
    View().Refresh();
  }
  void PlayText(const QString& text) {
    Editor().setPlainText(text);
    Press(1002);
    m_calls = 0;
  }

  // The editor's highlighted spans: extra selections that set a background.
  using Spans = std::vector<std::pair<int, int>>;
  Spans Highlighted() {
    std::vector<std::pair<int, int>> spans;
    for (const QTextEdit::ExtraSelection& s : Editor().extraSelections()) {
      if (s.format.hasProperty(QTextFormat::BackgroundBrush)) {
        spans.emplace_back(s.cursor.selectionStart(), s.cursor.selectionEnd());
      }
    }
    return spans;
  }

  QImage Strip() { return dialog.KeyboardStrip()->pixmap().toImage(); }
  // True when the key's mark area holds the channel's colour (blended over the key).
  bool KeyShowsColour(const QImage& strip, int key, int channel) {
    const QRect area = PlayingNotesView::MarkArea(key);
    const QColor pixel = strip.pixelColor(area.center());
    const QColor colour = PlayingNotesView::ChannelColour(channel);
    // The mark lies over white or black; either way its hue is the channel's.
    return pixel != Qt::white && pixel != Qt::black &&
           std::abs(pixel.hsvHue() - colour.hsvHue()) <= 3;
  }

  int m_calls = 0;
};

TEST_F(PlayingDialog, TheCurrentNoteIsHighlightedAtTheTimerCallThatReadsIt) {
  // A CR LF and a double-byte character before the last note: editor positions, not bytes.
  PlayText(QStringLiteral("T100 C8D\n\u3042E"));
  RunTo(2);
  EXPECT_TRUE(View().Notes().empty());
  EXPECT_TRUE(Highlighted().empty());
  RunTo(3);
  EXPECT_EQ(Highlighted(), (std::vector<std::pair<int, int>>{{5, 7}}));  // "C8"
  RunTo(20);
  EXPECT_EQ(Highlighted(), (std::vector<std::pair<int, int>>{{5, 7}}));
  RunTo(21);                                                               // six ticks on
  EXPECT_EQ(Highlighted(), (std::vector<std::pair<int, int>>{{7, 8}}));    // "D"
  RunTo(57);                                                               // twelve ticks on
  EXPECT_EQ(Highlighted(), (std::vector<std::pair<int, int>>{{10, 11}}));  // "E"
  ASSERT_EQ(View().Notes().size(), 1u);
  EXPECT_EQ(View().Notes()[0].key, 7);  // E, seven semitones above the strip's A
}

TEST_F(PlayingDialog, AChordAcrossChannelsLightsItsKeysInTheChannelsColours) {
  PlayText(QStringLiteral("O4C:O4E:O4G+:O5C"));
  RunTo(3);
  // Four channels are driven by default; each one's note letter (and accidental) is highlighted.
  EXPECT_EQ(Highlighted(), (std::vector<std::pair<int, int>>{{2, 3}, {6, 7}, {10, 12}, {15, 16}}));
  EXPECT_EQ(View().ChannelsOnKey(3), std::vector<int>{0});   // C
  EXPECT_EQ(View().ChannelsOnKey(7), std::vector<int>{1});   // E
  EXPECT_EQ(View().ChannelsOnKey(11), std::vector<int>{2});  // G#, a black key
  EXPECT_EQ(View().ChannelsOnKey(15), std::vector<int>{3});  // the C an octave up
  for (int key : {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 16, 22}) {
    EXPECT_TRUE(View().ChannelsOnKey(key).empty()) << key;
  }
  const QImage strip = Strip();
  EXPECT_TRUE(KeyShowsColour(strip, 3, 0));
  EXPECT_TRUE(KeyShowsColour(strip, 7, 1));
  EXPECT_TRUE(KeyShowsColour(strip, 11, 2));
  EXPECT_TRUE(KeyShowsColour(strip, 15, 3));
  EXPECT_FALSE(KeyShowsColour(strip, 5, 0));
}

TEST_F(PlayingDialog, AChordAcrossOctavesLightsItsKeysInPitchOrder) {
  // O3 C, O3 G, O4 C, O4 E: the strip is placed from the A below O3 C, so the keys rise with the
  // notes (folding by two octaves put O3 C to the right of O4 C).
  PlayText(QStringLiteral("O3C:O3G:O4C:O4E"));
  RunTo(3);
  ASSERT_EQ(View().Notes().size(), 4u);
  EXPECT_EQ(View().StripBase(), -15);
  std::vector<int> keys;
  for (const Note& note : View().Notes()) keys.push_back(note.key);
  EXPECT_EQ(keys, (std::vector<int>{3, 10, 15, 19}));
  const QImage strip = Strip();
  for (int channel = 0; channel < 4; ++channel) {
    EXPECT_TRUE(KeyShowsColour(strip, keys[static_cast<std::size_t>(channel)], channel));
  }
}

// Nothing refreshes by hand here: the view's own timer, set for the call at which a note can
// change, shows the next note once that call has been made (the calls are made at once, so the
// timer comes when they were due), and stops once the song has ended.
TEST_F(PlayingDialog, TheViewWakesByItselfForTheNextNoteAndStopsAtTheEnd) {
  PlayText(QStringLiteral("C8D8"));
  for (int call = 0; call < 3; ++call) timer.Fire();
  EXPECT_TRUE(QTest::qWaitFor([&] { return Highlighted() == Spans{{0, 2}}; }, 5000));
  // C8 is 6 ticks: D is read at the seventh tick, call 21.
  for (int call = 3; call < 20; ++call) timer.Fire();
  QTest::qWait(30);
  EXPECT_EQ(Highlighted(), (Spans{{0, 2}}));
  timer.Fire();
  EXPECT_TRUE(QTest::qWaitFor([&] { return Highlighted() == Spans{{2, 4}}; }, 5000));
  EXPECT_TRUE(View().RefreshRunning());
  for (int call = 21; call < 60; ++call) timer.Fire();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !View().RefreshRunning(); }, 5000));
  EXPECT_TRUE(Highlighted().empty());
}

TEST_F(PlayingDialog, RestsAndEndedChannelsShowNothing) {
  PlayText(QStringLiteral("R:C8"));
  RunTo(3);
  EXPECT_TRUE(View().RefreshRunning());
  ASSERT_EQ(View().Notes().size(), 1u);
  EXPECT_EQ(View().Notes()[0].channel, 1);
  RunTo(21);  // channel 1's text is used up and its note over
  EXPECT_TRUE(View().Notes().empty());
  EXPECT_TRUE(Highlighted().empty());
  // Channel 0 rests at its end: nothing more will sound, and the view stops refreshing.
  EXPECT_FALSE(View().RefreshRunning());
}

// Once every channel has ended the window has nothing more to follow: it stops refreshing (and
// so goes back to its idle cost) without waiting for Stop, and the next Play starts it again.
TEST_F(PlayingDialog, ASongThatEndsByItselfStopsTheRefresh) {
  PlayText(QStringLiteral("C8:R8"));
  RunTo(3);
  EXPECT_TRUE(View().RefreshRunning());
  RunTo(20);  // the note and the rest still last
  EXPECT_TRUE(View().RefreshRunning());
  RunTo(24);  // both channels' texts are used up and their notes over
  EXPECT_FALSE(View().RefreshRunning());
  EXPECT_TRUE(View().Notes().empty());
  PlayText(QStringLiteral("C8"));
  EXPECT_TRUE(View().RefreshRunning());
  RunTo(3);
  EXPECT_EQ(View().Notes().size(), 1u);
}

TEST_F(PlayingDialog, StopClearsTheHighlightAndTheKeys) {
  const QImage plain = Strip();
  PlayText(QStringLiteral("C:E"));
  RunTo(3);
  ASSERT_EQ(View().Notes().size(), 2u);
  EXPECT_NE(Strip(), plain);
  Press(1001);
  EXPECT_TRUE(View().Notes().empty());
  EXPECT_TRUE(Highlighted().empty());
  EXPECT_EQ(Strip(), plain);
  EXPECT_FALSE(View().RefreshRunning());
  timer.Fire();
  View().Refresh();
  EXPECT_TRUE(View().Notes().empty());
}

TEST_F(PlayingDialog, AnEditHidesTheEditorHighlightButTheKeysGoOn) {
  PlayText(QStringLiteral("C8D"));
  RunTo(3);
  ASSERT_EQ(Highlighted().size(), 1u);
  QTest::keyClick(&Editor(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(&Editor(), "E");
  EXPECT_TRUE(Highlighted().empty());
  RunTo(21);
  EXPECT_TRUE(Highlighted().empty());
  EXPECT_FALSE(View().EditorHighlightShown());
  EXPECT_EQ(View().ChannelsOnKey(5), std::vector<int>{0});  // D
  // Play again takes the edited text, and the highlight is back.
  Press(1002);
  m_calls = 0;
  RunTo(3);
  EXPECT_EQ(Highlighted(), (std::vector<std::pair<int, int>>{{0, 2}}));
}

TEST_F(PlayingDialog, TheHighlightLeavesTheCheckersUnderlinesInPlace) {
  PlayText(QStringLiteral("C; D"));
  dialog.Diagnostics().CheckNow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.Diagnostics().Marks().empty(); }, 5000));
  const auto underlines = [&] {
    int count = 0;
    for (const QTextEdit::ExtraSelection& s : Editor().extraSelections()) {
      if (s.format.underlineStyle() == QTextCharFormat::WaveUnderline) ++count;
    }
    return count;
  };
  const int before = underlines();
  ASSERT_GT(before, 0);
  RunTo(3);
  EXPECT_EQ(Highlighted().size(), 1u);
  EXPECT_EQ(underlines(), before);
  Press(1001);
  EXPECT_EQ(underlines(), before);
}

TEST(PlayingNotesKeys, NotesMapOntoTheStripsTwoOctaves) {
  EXPECT_EQ(PlayingNotesView::KeyOfNote(0), 3);    // O4 C
  EXPECT_EQ(PlayingNotesView::KeyOfNote(-3), 0);   // O3 A
  EXPECT_EQ(PlayingNotesView::KeyOfNote(12), 15);  // O5 C
  EXPECT_EQ(PlayingNotesView::KeyOfNote(-24), 3);  // two octaves down: the same key
  EXPECT_EQ(PlayingNotesView::KeyOfNote(8), 11);   // G#
  EXPECT_EQ(PlayingNotesView::KeyOfNote(20), 11);  // the upper G#, which the strip lacks
  EXPECT_EQ(PlayingNotesView::KeyOfNote(INT32_MIN), PlayingNotesView::KeyOfNote(INT32_MIN));
  for (int32_t n : {INT32_MIN, INT32_MAX, -49, 1000}) {
    const int key = PlayingNotesView::KeyOfNote(n);
    EXPECT_GE(key, 0);
    EXPECT_LT(key, PlayingNotesView::kKeyCount);
  }
  // Every mark lies inside the 252 x 49 strip, and no two overlap.
  for (int a = 0; a < PlayingNotesView::kKeyCount; ++a) {
    EXPECT_TRUE(QRect(0, 0, 252, 49).contains(PlayingNotesView::MarkArea(a))) << a;
    for (int b = a + 1; b < PlayingNotesView::kKeyCount; ++b) {
      EXPECT_FALSE(PlayingNotesView::MarkArea(a).intersects(PlayingNotesView::MarkArea(b)))
          << a << ' ' << b;
    }
  }
}

}  // namespace
