// The window as the README shows it: a song with a finding being played, the view toggles on,
// grown beyond its default size. The picture is checked for what it must show, and written to
// ORVEL_WRITE_README_PICTURE (a file name) when that is set, so the README's picture is the
// tests' own.
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/ui/DiagnosticsList.h"
#include "app/ui/LineNumberMargin.h"
#include "app/ui/Orvel_mfcDlg.h"
#include "app/ui/PlayingNotesView.h"
#include "app/ui/SongDiagnosticsView.h"
#include "tests/ui/ShownDialog.h"

namespace {

class ReadmePicture : public uitest::ShownDialog {
 protected:
  void Toggle(const QString& text) {
    for (QAction* action : dialog.SystemMenu().actions()) {
      if (action->text() == text) {
        action->trigger();
        return;
      }
    }
    ADD_FAILURE() << "no menu item " << text.toStdString();
  }
};

TEST_F(ReadmePicture, TheWindowPlaysAndShowsItsFindingsLineNumbersAndStatus) {
  auto& editor = *qobject_cast<QPlainTextEdit*>(dialog.Control(1003));
  dialog.resize(dialog.width() + 220, dialog.height() + 120);
  Toggle(QStringLiteral("行番号"));
  Toggle(QStringLiteral("チェック結果の一覧"));
  QSignalSpy checked(&dialog.Diagnostics(), &SongDiagnosticsView::Checked);
  // The demo song with a tempo that has lost its number: one finding.
  editor.setPlainText(
      QStringLiteral("T L4 O=2 V=100 P=0\nCrDrErFrGrArBr<Cr\n:\nL8 O=0\n[C<C>]16\n:\nL16 O=3\n"
                     "[C<C<C<C>>>]15\nrC<C>r\n"));
  ASSERT_TRUE(checked.wait(5000));
  ASSERT_FALSE(dialog.Diagnostics().Marks().empty());
  Press(1002);
  // Twelve ticks into the song at tempo 10: the notes of the first beat sound.
  for (int call = 0; call < 40; ++call) timer.Fire();
  dialog.PlayingNotes().Refresh();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.PlayingNotes().Notes().empty(); }, 3000));
  // The status line, refreshed a few times a second, has read the tempo the song set.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return dialog.StatusLine()->text().contains(QStringLiteral("テンポ 10 ")); }, 3000))
      << dialog.StatusLine()->text().toStdString();
  QCoreApplication::processEvents();

  const QImage picture = dialog.grab().toImage();
  ASSERT_FALSE(picture.isNull());
  EXPECT_TRUE(dialog.LineNumbers().isVisible());
  EXPECT_TRUE(dialog.DiagnosticsListView().isVisible());
  EXPECT_GE(dialog.DiagnosticsListView().count(), 1);
  EXPECT_TRUE(dialog.StatusLine()->text().contains(QStringLiteral(" / ")));
  if (const char* file = std::getenv("ORVEL_WRITE_README_PICTURE")) {
    ASSERT_TRUE(picture.save(QString::fromLocal8Bit(file)));
  }
  Press(1005);
}

}  // namespace
