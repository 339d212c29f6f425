// Playing from where you are, mute and solo, the status line and follow, used as a person uses
// them: the cursor placed and text selected with keys in the editor, F6 / F7 / F8 and Ctrl+digit
// pressed on the window, the right-click menu's items clicked; the clock fired by hand.
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "app/ui/Orvel_mfcDlg.h"
#include "app/ui/PlaybackControls.h"
#include "app/ui/PlayingNotesView.h"
#include "app/ui/StatusLineView.h"
#include "tests/ui/ShownDialog.h"

namespace {

constexpr std::int32_t kC2 = 11168, kD2 = 12528, kE2 = 14080;

class PlaybackKeys : public uitest::ShownDialog {
 protected:
  QPlainTextEdit& Editor() { return *qobject_cast<QPlainTextEdit*>(dialog.Control(1003)); }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(dialog.windowHandle(), key, modifiers);
  }
  // The song typed in, and the cursor moved right `column` characters from the start of line
  // `line` (from 0), with Shift held for the last `selected` of them.
  void Type(const QString& text, int line, int column, int selected = 0) {
    Editor().setPlainText(text);
    Editor().setFocus(Qt::MouseFocusReason);
    QTest::keyClick(&Editor(), Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < line; ++i) QTest::keyClick(&Editor(), Qt::Key_Down);
    for (int i = 0; i < column - selected; ++i) QTest::keyClick(&Editor(), Qt::Key_Right);
    for (int i = 0; i < selected; ++i) QTest::keyClick(&Editor(), Qt::Key_Right, Qt::ShiftModifier);
  }
  std::int32_t Rate(int slot) { return dialog.Core().Sound().Slot(slot).rate; }
  // The editor position of channel's highlighted note after the next refresh.
  int NoteAt(int channel) {
    dialog.PlayingNotes().Refresh();
    for (const PlayingNotesView::Note& note : dialog.PlayingNotes().Notes()) {
      if (note.channel == channel) return note.from;
    }
    return -1;
  }
};

// True once the label shows text, the window's own timers running meanwhile (a bound far above
// any wait the window sets, so a slow machine does not fail it).
bool ShowsSoon(const QLabel& label, const QString& text) {
  return QTest::qWaitFor([&] { return label.text() == text; }, 5000);
}

TEST_F(PlaybackKeys, F7SoundsTheNoteAtTheCursorAtTheFirstTimerCall) {
  Type(QStringLiteral("CDE:G"), 0, 2);
  Key(Qt::Key_F7);
  EXPECT_TRUE(dialog.Core().Sequencer().m_playing);
  timer.Fire();
  EXPECT_EQ(Rate(0), kE2);
  EXPECT_EQ(NoteAt(0), 2);
  // The song on from there: channel 1's G had ended, nothing more starts it.
  EXPECT_EQ(NoteAt(1), -1);
  Key(Qt::Key_F8);
  EXPECT_FALSE(dialog.Core().Sequencer().m_playing);
}

TEST_F(PlaybackKeys, F6PlaysFromTheStartOfTheCursorsLine) {
  Type(QStringLiteral("C\nD E\nF"), 1, 2);
  Key(Qt::Key_F6);
  timer.Fire();
  EXPECT_EQ(Rate(0), kD2);
  EXPECT_EQ(NoteAt(0), 2);  // "D", just after the first line break
}

TEST_F(PlaybackKeys, F7WithASelectionPlaysItInALoopUntilStop) {
  // "DE" selected: D at the first call, E twelve calls on, then D again.
  Type(QStringLiteral("T300 CDEFG"), 0, 8, 2);
  ASSERT_TRUE(Editor().textCursor().hasSelection());
  Key(Qt::Key_F7);
  std::vector<int> notes;
  for (int call = 1; call <= 49; ++call) {
    timer.Fire();
    if (call % 12 == 1) notes.push_back(NoteAt(0));
  }
  EXPECT_EQ(notes, (std::vector<int>{6, 7, 6, 7, 6}));
  Key(Qt::Key_F8);
  timer.Fire();
  EXPECT_FALSE(dialog.Core().Sequencer().m_playing);
  EXPECT_TRUE(dialog.PlayingNotes().Notes().empty());
}

TEST_F(PlaybackKeys, CtrlDigitsMuteAndShiftSolos) {
  Type(QStringLiteral("T300 CCCC:DDDD:EEEE"), 0, 0);
  Key(Qt::Key_2, Qt::ControlModifier);
  EXPECT_EQ(dialog.Core().AudibleChannels(), 0xFFFDu);
  Press(1002);
  for (int call = 0; call < 3; ++call) timer.Fire();  // the first tick
  EXPECT_EQ(Rate(0), kC2);
  EXPECT_EQ(Rate(1), 0) << "a muted channel's slot is never started";
  EXPECT_EQ(Rate(2), kE2);
  // The muted channel's note is shown greyed.
  dialog.PlayingNotes().Refresh();
  for (const PlayingNotesView::Note& note : dialog.PlayingNotes().Notes()) {
    EXPECT_EQ(note.muted, note.channel == 1) << note.channel;
  }
  Key(Qt::Key_2, Qt::ControlModifier);
  Key(Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(dialog.Core().AudibleChannels(), 0x0004u);
  Key(Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
  Key(Qt::Key_0, Qt::ControlModifier);  // the tenth channel
  EXPECT_EQ(dialog.Core().AudibleChannels(), 0xFDFFu);
}

TEST_F(PlaybackKeys, TheChannelMenuShowsEachChannelsStateAndTogglesIt) {
  Key(Qt::Key_1, Qt::ControlModifier);
  QMenu& menu = *dialog.Playback().ChannelMenu();
  menu.popup(dialog.mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
  // Four driven channels, a mute and a solo item each, with separators between.
  QList<QAction*> items;
  for (QAction* action : menu.actions()) {
    if (!action->isSeparator()) items.append(action);
  }
  ASSERT_EQ(items.size(), 8);
  EXPECT_EQ(items[0]->text(), QStringLiteral("1 ミュート"));
  EXPECT_EQ(items[1]->text(), QStringLiteral("1 ソロ"));
  EXPECT_EQ(items[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_1));
  EXPECT_EQ(items[3]->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_2));
  EXPECT_TRUE(items[0]->isChecked());
  EXPECT_FALSE(items[1]->isChecked());
  EXPECT_FALSE(items[2]->isChecked());
  // Clicking channel 2's solo item solos it.
  QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(items[3]).center());
  EXPECT_TRUE(dialog.Core().Soloed(1));
  EXPECT_EQ(dialog.Core().AudibleChannels(), 0x0002u);
}

TEST_F(PlaybackKeys, TheStatusLineShowsTimeLengthTempoAndPlace) {
  QLabel label;
  StatusLineView status(dialog.Core(), Editor(), dialog.PlayingNotes(), label);
  // Three quarter notes at tempo 120 end on call 93: 1.488 s.
  Type(QStringLiteral("T120\nCDE"), 1, 1);
  EXPECT_EQ(label.text(), QStringLiteral("2:2"));
  Press(1002);
  EXPECT_TRUE(status.RefreshRunning());
  for (int i = 0; i < 63; ++i) timer.Fire();
  status.Refresh();
  EXPECT_EQ(label.text(), QStringLiteral("0:01 / 0:01   テンポ 120   2:2"));
  QTest::keyClick(&Editor(), Qt::Key_Right);
  EXPECT_EQ(label.text(), QStringLiteral("0:01 / 0:01   テンポ 120   2:3"));
  Press(1005);
  EXPECT_EQ(label.text(), QStringLiteral("2:3"));
  EXPECT_FALSE(status.RefreshRunning());
}

// The line wakes by itself: the tempo as soon as the first tick has read it, the time when
// another second has been played (the clock's calls are made by hand, quickly; the line's own
// timer then comes when that call was due), no more once the song has reached its end, and it
// stands still when stopped.
TEST_F(PlaybackKeys, TheStatusLineMovesOnByItselfWhilePlayingAndStandsStillStopped) {
  QLabel label;
  StatusLineView status(dialog.Core(), Editor(), dialog.PlayingNotes(), label);
  Type(QStringLiteral("T120\nC4"), 1, 1);
  Press(1002);
  EXPECT_EQ(label.text(), QStringLiteral("0:00 / 0:00   テンポ 100   2:2"));
  // Shorter than a second, its time never turns over: the tempo comes with the notes.
  EXPECT_FALSE(status.RefreshRunning());
  for (int i = 0; i < 3; ++i) timer.Fire();  // the first tick reads T120
  EXPECT_TRUE(ShowsSoon(label, QStringLiteral("0:00 / 0:00   テンポ 120   2:2")));
  Press(1005);
  EXPECT_FALSE(status.RefreshRunning());
  EXPECT_EQ(label.text(), QStringLiteral("2:2"));

  // A whole note at tempo 100: 144 calls. Its tempo is shown from Play on, so only the line's
  // own timer can show the second turn over.
  Type(QStringLiteral("C1"), 0, 1);
  Press(1002);
  EXPECT_EQ(label.text(), QStringLiteral("0:00 / 0:02   テンポ 100   1:2"));
  for (int i = 0; i < 63; ++i) timer.Fire();
  EXPECT_TRUE(ShowsSoon(label, QStringLiteral("0:01 / 0:02   テンポ 100   1:2")));
  // Past its end the time stays at the song's length: the line needs no more waking.
  for (int i = 0; i < 100; ++i) timer.Fire();
  status.Refresh();
  EXPECT_FALSE(status.RefreshRunning());
  EXPECT_TRUE(dialog.Core().Sequencer().m_playing);
  Press(1005);
  EXPECT_EQ(label.text(), QStringLiteral("1:2"));
  for (int i = 0; i < 70; ++i) timer.Fire();
  QTest::qWait(50);
  EXPECT_EQ(label.text(), QStringLiteral("1:2"));
}

TEST_F(PlaybackKeys, TheStatusLineShowsAnEndlessSongsLoop) {
  QLabel label;
  StatusLineView status(dialog.Core(), Editor(), dialog.PlayingNotes(), label);
  Type(QStringLiteral("C:[CDEF]"), 0, 0);
  Press(1002);
  EXPECT_EQ(label.text(), QStringLiteral("0:00 / ∞ (ループ 0:02)   テンポ 100   1:1"));
}

TEST_F(PlaybackKeys, FollowKeepsThePlayingNoteInView) {
  // Two hundred lines of one note each; the cursor stays on the first line.
  QString song;
  for (int i = 0; i < 200; ++i) song += QStringLiteral("T300 C\n");
  Type(song, 0, 0);
  QMenu& menu = dialog.SystemMenu();
  QAction* follow = nullptr;
  for (QAction* action : menu.actions()) {
    if (action->text() == QStringLiteral("追従")) follow = action;
  }
  ASSERT_NE(follow, nullptr);
  EXPECT_FALSE(follow->isChecked());
  menu.popup(dialog.mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
  QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(follow).center());
  EXPECT_TRUE(dialog.Playback().Following());
  Press(1002);
  // Line 150's note: 149 notes of 12 ticks after the first.
  for (int call = 0; call < 149 * 12 + 1; ++call) timer.Fire();
  const QScrollBar& bar = *Editor().verticalScrollBar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar.value() > 100; }, 3000));
  EXPECT_LE(bar.value(), 149);
  EXPECT_EQ(Editor().textCursor().position(), 0) << "the cursor stays where it was";
}

}  // namespace
