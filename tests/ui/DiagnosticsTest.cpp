// The song checker in the window: underlines at the characters it names, their messages in
// Japanese as tooltips that wrap, the caption's warning count, a check a moment after typing
// stops, results only for the text they were made from, marks drawn only on screen, and a close
// that stops a check in progress instead of waiting for it.
#include <QHelpEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QThread>
#include <QToolTip>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include "app/check/BackgroundCheck.h"
#include "app/ui/Orvel_mfcDlg.h"
#include "app/ui/SongDiagnosticsView.h"
#include "tests/ui/UiTestSupport.h"

namespace {

// Puts text into the song editor, waits for the checker to report, and compares the marks with
// what the window shows: underlines, tooltips and the caption. SetUp starts the dialog without a
// modal loop, so TearDown has to destroy the window itself. Most tests go through TypeAndWait,
// which returns once the Checked signal has come, so the marks read afterwards belong to the new
// text.
class DiagnosticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.show();
    // The hover test needs real cursor positions, so the window must be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    editor = qobject_cast<QPlainTextEdit*>(dialog.Control(1003));
    ASSERT_NE(editor, nullptr);
  }
  void TearDown() override { dialog.DestroyWindow(); }

  // Puts text into the editor and waits for the check that follows the pause in typing.
  void TypeAndWait(const QString& text) {
    // The spy must be connected before the text changes. wait() counts signals that arrive while
    // it waits, so a check made inside setPlainText itself would fail the assertion.
    QSignalSpy checked(&dialog.Diagnostics(), &SongDiagnosticsView::Checked);
    editor->setPlainText(text);
    ASSERT_TRUE(checked.wait(5000)) << "no check after the text changed";
  }

  // The directory, clock and sound come before the dialog so that they are in place when it is
  // built and outlive it when it is destroyed.
  uitest::TempWorkingDir dir;
  uitest::ManualTimerBackend timer;
  uitest::OfflineSound sound;
  COrvel_mfcDlg dialog;
  QPlainTextEdit* editor = nullptr;
};

TEST_F(DiagnosticsTest, UnderlinesSitUnderTheCharactersNamed) {
  struct Case {
    QString text;
    int from;
    int to;
    const char* says;
  } cases[] = {
      {QStringLiteral("C & R"), 2, 3, "'&' は無視されます。音符はつなげられません"},
      {QStringLiteral("あい;C R"), 2, 3, "';' はコメントになりません"},
      {QStringLiteral("C R\n\n漢字 xyz C R"), 8, 11, "'xyz' はコマンドではないため無視されます"},
      {QStringLiteral("C32 R"), 0, 3, "長さ 32 は"},
  };
  for (const Case& c : cases) {
    TypeAndWait(c.text);
    const std::vector<SongDiagnosticsView::Mark>& marks = dialog.Diagnostics().Marks();
    ASSERT_EQ(marks.size(), 1u) << c.text.toStdString();
    EXPECT_EQ(marks[0].from, c.from) << c.text.toStdString();
    EXPECT_EQ(marks[0].to, c.to) << c.text.toStdString();
    EXPECT_TRUE(marks[0].message.startsWith(QString::fromUtf8(c.says)))
        << marks[0].message.toStdString();

    const QList<QTextEdit::ExtraSelection> selections = editor->extraSelections();
    ASSERT_EQ(selections.size(), 1);
    EXPECT_EQ(selections[0].cursor.selectionStart(), c.from);
    EXPECT_EQ(selections[0].cursor.selectionEnd(), c.to);
    EXPECT_EQ(selections[0].format.underlineStyle(), QTextCharFormat::WaveUnderline);

    const QString tip =
        QStringLiteral("<qt><p>") + marks[0].message.toHtmlEscaped() + QStringLiteral("</p></qt>");
    EXPECT_EQ(dialog.Diagnostics().ToolTipAt(c.from), tip);
    EXPECT_EQ(dialog.Diagnostics().ToolTipAt(c.to - 1), tip);
    EXPECT_EQ(dialog.Diagnostics().ToolTipAt(c.to), QString());
    if (c.from > 0) {
      EXPECT_EQ(dialog.Diagnostics().ToolTipAt(c.from - 1), QString());
    }
  }
}

TEST_F(DiagnosticsTest, HoveringTheUnderlinedTextShowsItsMessage) {
  TypeAndWait(QStringLiteral("CD @ R"));
  ASSERT_EQ(dialog.Diagnostics().Marks().size(), 1u);
  // The middle of the '@', where the pointer would rest.
  QTextCursor at(editor->document());
  at.setPosition(3);
  const QRect before = editor->cursorRect(at);
  at.setPosition(4);
  const QRect after = editor->cursorRect(at);
  const QPoint point((before.x() + after.x()) / 2, before.center().y());
  QHelpEvent help(QEvent::ToolTip, point, editor->viewport()->mapToGlobal(point));
  QCoreApplication::sendEvent(editor->viewport(), &help);
  EXPECT_EQ(QToolTip::text(), dialog.Diagnostics().ToolTipAt(3));
  EXPECT_TRUE(QToolTip::text().contains(dialog.Diagnostics().Marks()[0].message.toHtmlEscaped()));
  QToolTip::hideText();
}

TEST_F(DiagnosticsTest, CaptionCountsTheWarnings) {
  // The typed text is a change to the start-up song, marked before the template's caption.
  const QString plain = QStringLiteral("* - Orvel - MML tune player");
  TypeAndWait(QStringLiteral("T C32 & R"));
  EXPECT_EQ(dialog.windowTitle(), plain + QStringLiteral(" - 警告 3 件"));
  TypeAndWait(QStringLiteral("CDE R"));
  EXPECT_EQ(dialog.windowTitle(), plain);
  EXPECT_TRUE(editor->extraSelections().isEmpty());
}

TEST_F(DiagnosticsTest, TypingIsCheckedOnceItPauses) {
  TypeAndWait(QStringLiteral("C R"));
  QSignalSpy checked(&dialog.Diagnostics(), &SongDiagnosticsView::Checked);
  editor->setFocus();
  editor->moveCursor(QTextCursor::End);
  QTest::keyClicks(editor, QStringLiteral(" @ x"));
  // Nothing yet while the keys come quickly; one check of the whole text after the pause.
  EXPECT_EQ(checked.count(), 0);
  ASSERT_TRUE(checked.wait(5000));
  EXPECT_EQ(checked.count(), 1);
  EXPECT_EQ(dialog.Diagnostics().Marks().size(), 2u);
  EXPECT_EQ(dialog.Diagnostics().Warnings(), 2);
}

TEST_F(DiagnosticsTest, TheEditorsTextIsCheckedNotThePlayingSong) {
  TypeAndWait(QStringLiteral("C R"));
  // The song playing is left alone: checking reads the editor only.
  const ByteString song = dialog.Core().Song();
  TypeAndWait(QStringLiteral("C & R"));
  EXPECT_EQ(dialog.Core().Song(), song);
  EXPECT_EQ(dialog.Diagnostics().Warnings(), 1);
}

// Holds the checker inside its first check until let go, counting the steps it takes after.
class HeldCheck {
 public:
  explicit HeldCheck(BackgroundCheck& checker) : m_checker(checker) {
    checker.SetStepHook([this] {
      if (m_checker.Stopping()) ++m_stepsAfterStop;
      if (m_entered.exchange(true)) return;
      // Bounded, so that a checker that is never told to stop fails the test instead of hanging.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!m_released.load() && !m_checker.Stopping() &&
             std::chrono::steady_clock::now() < until)
        QThread::yieldCurrentThread();
      if (m_checker.Stopping()) ++m_stepsAfterStop;
    });
  }
  ~HeldCheck() {
    Release();
    m_checker.SetStepHook({});
  }
  bool WaitEntered() {
    return QTest::qWaitFor([this] { return m_entered.load(); }, 5000);
  }
  void Release() { m_released = true; }
  int StepsAfterStop() const { return m_stepsAfterStop.load(); }

 private:
  BackgroundCheck& m_checker;
  std::atomic<bool> m_entered{false};
  std::atomic<bool> m_released{false};
  std::atomic<int> m_stepsAfterStop{0};
};

// A song of one long line with a finding every few bytes.
QString LongLineSong() {
  QString song;
  for (int i = 0; i < 50000; ++i) song += QStringLiteral("C x ");
  return song + QStringLiteral("R");
}

TEST_F(DiagnosticsTest, ClosingStopsACheckInProgressAtItsNextStep) {
  HeldCheck held(dialog.Diagnostics().Checker());
  editor->setPlainText(LongLineSong());
  dialog.Diagnostics().CheckNow();
  ASSERT_TRUE(held.WaitEntered());
  // The check is in its first step; closing asks it to stop and goes on once it has.
  ASSERT_TRUE(dialog.DestroyWindow());
  EXPECT_TRUE(dialog.Diagnostics().Checker().Stopping());
  EXPECT_EQ(dialog.Diagnostics().Checker().AbandonedChecks(), 1);
  EXPECT_EQ(held.StepsAfterStop(), 1) << "the check went on after it was told to stop";
  // Nothing of it lands afterwards.
  QCoreApplication::processEvents();
  EXPECT_TRUE(dialog.Diagnostics().Marks().empty());
}

TEST_F(DiagnosticsTest, AResultAppliesOnlyToTheTextItWasMadeFrom) {
  struct Case {
    QString checked;  // the text the check starts on
    QString edited;   // the text typed while it runs
    int warnings;     // of the edited text
  } cases[] = {
      {QStringLiteral("C R C R C R C R & x"), QStringLiteral("C"), 0},
      {QStringLiteral("C & R"), QStringLiteral("C & R x"), 2},
      {LongLineSong(), QStringLiteral("x R"), 1},
  };
  for (const Case& c : cases) {
    TypeAndWait(QStringLiteral("R"));
    QSignalSpy checked(&dialog.Diagnostics(), &SongDiagnosticsView::Checked);
    {
      HeldCheck held(dialog.Diagnostics().Checker());
      editor->setPlainText(c.checked);
      dialog.Diagnostics().CheckNow();
      ASSERT_TRUE(held.WaitEntered());
      // The edit comes between the check's start and its result.
      editor->selectAll();
      QTest::keyClicks(editor, c.edited);
      held.Release();
    }
    ASSERT_TRUE(checked.wait(5000));
    // The first result shown is the edited text's: the older one was dropped on arrival.
    EXPECT_EQ(checked.count(), 1);
    EXPECT_EQ(checked.takeFirst().at(0).toInt(), c.warnings) << c.edited.toStdString();
    const int characters = editor->document()->characterCount() - 1;
    for (const SongDiagnosticsView::Mark& mark : dialog.Diagnostics().Marks()) {
      EXPECT_LE(mark.to, characters);
    }
    for (const QTextEdit::ExtraSelection& selection : editor->extraSelections()) {
      EXPECT_LE(selection.cursor.selectionEnd(), characters);
    }
  }
}

TEST_F(DiagnosticsTest, OnlyTheMarksOnScreenAreDrawn) {
  QString song;
  constexpr int kLines = 5000;
  for (int i = 0; i < kLines; ++i) song += QStringLiteral("x C R\n");
  TypeAndWait(song);
  ASSERT_EQ(dialog.Diagnostics().Marks().size(), static_cast<std::size_t>(kLines));
  const auto drawnLines = [this] {
    std::vector<int> lines;
    for (const QTextEdit::ExtraSelection& selection : editor->extraSelections())
      lines.push_back(selection.cursor.block().blockNumber());
    return lines;
  };
  // The top of the song: a screenful of underlines, from its first line.
  std::vector<int> lines = drawnLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_LT(lines.size(), 200u);
  EXPECT_EQ(lines.front(), 0);
  // Scrolled to the end with the keyboard, the last lines' marks are drawn instead.
  editor->setFocus();
  QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const std::vector<int> now = drawnLines();
        return !now.empty() && now.back() == kLines - 1;
      },
      5000));
  lines = drawnLines();
  EXPECT_LT(lines.size(), 200u);
  EXPECT_GT(lines.front(), kLines - 200);
}

TEST_F(DiagnosticsTest, ALongLineScrolledSidewaysDrawsTheMarksNowOnScreen) {
  // One line far wider than the editor, with a finding at each end.
  QString song = QStringLiteral("x ");
  for (int i = 0; i < 3000; ++i) song += QStringLiteral("C ");
  song += QStringLiteral("& C");
  TypeAndWait(song);
  ASSERT_EQ(dialog.Diagnostics().Marks().size(), 2u);
  const auto lastDrawnEnd = [this] {
    int end = -1;
    for (const QTextEdit::ExtraSelection& selection : editor->extraSelections())
      end = std::max(end, selection.cursor.selectionEnd());
    return end;
  };
  ASSERT_LT(lastDrawnEnd(), song.size() / 2) << "the line's far end is drawn before it shows";
  // End scrolls the view sideways to the line's end, where its last findings are.
  editor->setFocus();
  QTest::keyClick(editor, Qt::Key_End);
  ASSERT_GT(editor->horizontalScrollBar()->value(), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return lastDrawnEnd() > song.size() - 40; }, 5000))
      << "the marks at the line's end are not drawn once it shows";
}

TEST_F(DiagnosticsTest, LongMessagesWrapInTheirTooltip) {
  // Part letters: the longest message, the dialect's, stands at the first 'A'.
  TypeAndWait(QStringLiteral("A t120 o4 cde r\nB o3 cde r\n"));
  ASSERT_EQ(dialog.Diagnostics().Marks().size(), 1u);
  const QString message = dialog.Diagnostics().Marks()[0].message;
  EXPECT_TRUE(message.startsWith(QString::fromUtf8("チップ音源ドライバ MML のようです。")))
      << message.toStdString();
  QTextCursor at(editor->document());
  at.setPosition(0);
  const QRect before = editor->cursorRect(at);
  at.setPosition(1);
  const QRect after = editor->cursorRect(at);
  const QPoint point((before.x() + after.x()) / 2, before.center().y());
  QHelpEvent help(QEvent::ToolTip, point, editor->viewport()->mapToGlobal(point));
  QCoreApplication::sendEvent(editor->viewport(), &help);
  QLabel* tip = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QStringLiteral("qtooltip_label") && widget->isVisible())
      tip = qobject_cast<QLabel*>(widget);
  }
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(tip->wordWrap());
  // Narrower than the message on one line, and on the screen.
  EXPECT_LT(tip->width(), tip->fontMetrics().horizontalAdvance(message));
  EXPECT_LE(tip->width(), tip->screen()->geometry().width());
  QToolTip::hideText();
}

}  // namespace
