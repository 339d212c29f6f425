// The song checker in the window: underlines at the characters it names, their messages as
// tooltips, the caption's warning count, and a check a moment after typing stops.
#include <QHelpEvent>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTextBlock>
#include <QToolTip>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "app/ui/Orvel_mfcDlg.h"
#include "app/ui/SongDiagnosticsView.h"
#include "tests/ui/UiTestSupport.h"

namespace {

class DiagnosticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    editor = qobject_cast<QPlainTextEdit*>(dialog.Control(1003));
    ASSERT_NE(editor, nullptr);
  }
  void TearDown() override { dialog.DestroyWindow(); }

  // Puts text into the editor and waits for the check that follows the pause in typing.
  void TypeAndWait(const QString& text) {
    QSignalSpy checked(&dialog.Diagnostics(), &SongDiagnosticsView::Checked);
    editor->setPlainText(text);
    ASSERT_TRUE(checked.wait(5000)) << "no check after the text changed";
  }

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
      {QStringLiteral("C & R"), 2, 3, "'&' is ignored"},
      {QStringLiteral("あい;C R"), 2, 3, "';' is not a comment"},
      {QStringLiteral("C R\n\n漢字 xyz C R"), 8, 11, "'xyz' is not a command"},
      {QStringLiteral("C32 R"), 0, 3, "length 32"},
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

    EXPECT_EQ(dialog.Diagnostics().ToolTipAt(c.from), marks[0].message);
    EXPECT_EQ(dialog.Diagnostics().ToolTipAt(c.to - 1), marks[0].message);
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
  EXPECT_EQ(QToolTip::text(), dialog.Diagnostics().Marks()[0].message);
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
  QTest::keyClicks(editor, QStringLiteral(" ; x"));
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
  const ByteString song = dialog.Core().m_song;
  TypeAndWait(QStringLiteral("C & R"));
  EXPECT_EQ(dialog.Core().m_song, song);
  EXPECT_EQ(dialog.Diagnostics().Warnings(), 1);
}

}  // namespace
