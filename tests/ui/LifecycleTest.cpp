// The whole modal run: start-up, the user's Escape or close box, and the shutdown that writes
// the settings and the song into the working directory.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

#include "app/ui/Orvel_mfcDlg.h"
#include "tests/ui/UiTestSupport.h"

namespace {

class ModalRun : public ::testing::Test {
 protected:
  // Runs the dialog modally; once it is up, `whileRunning` acts as the user, then `close` ends it.
  int Run(const std::function<void()>& whileRunning, const std::function<void()>& close) {
    QTimer::singleShot(0, &dialog, [&] {
      running = dialog.isVisible() && dialog.m_settingsLoaded;
      whileRunning();
      close();
    });
    return dialog.DoModal();
  }

  uitest::TempWorkingDir dir;
  uitest::ManualTimerBackend timer;
  uitest::OfflineSound sound;
  COrvel_mfcDlg dialog;
  bool running = false;
};

TEST_F(ModalRun, EscapeInAnEmptyDirectoryWritesTheDefaultFiles) {
  const int result = Run([] {}, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
  EXPECT_TRUE(running);
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_EQ(uitest::ReadAll(dir.Path("Orvel.ini")), uitest::DefaultSettingsFile());
  const QByteArray song = uitest::ReadAll(dir.Path("Orvel.mml"));
  EXPECT_EQ(song.size(), 94);
  EXPECT_EQ(song, uitest::kDefaultSong);
  EXPECT_FALSE(dialog.isVisible());
  // Both timers are gone: the clock killed its timer and ended the period it began.
  EXPECT_EQ(dialog.m_mmTimerId, 0u);
  EXPECT_EQ(dialog.m_uiTimerId, 0u);
  EXPECT_FALSE(timer.Running());
  EXPECT_EQ(timer.ended, std::vector<UINT>{16});
  EXPECT_FALSE(dialog.DestroyWindow()) << "the shutdown runs once";
  EXPECT_EQ(timer.killed.size(), 1u);
}

TEST(ModalRunFocus, EscapeClosesWhereverTheFocusIs) {
  // The editor takes Enter but not Escape; the read-only panel and the buttons take neither.
  for (int id : {1003, 1006, 1005}) {
    SCOPED_TRACE(testing::Message() << "focus on " << id);
    uitest::TempWorkingDir dir;
    uitest::ManualTimerBackend timer;
    uitest::OfflineSound sound;
    COrvel_mfcDlg dialog;
    std::size_t shutdownsWhenClosed = 0;
    QTimer::singleShot(0, &dialog, [&] {
      QWidget* focus = dialog.Control(id);
      focus->setFocus(Qt::MouseFocusReason);
      QTest::keyClick(focus, Qt::Key_Escape);
      shutdownsWhenClosed = timer.killed.size();
    });
    // Should a control keep the key, end the run anyway so the check fails instead of hanging.
    QTimer::singleShot(5000, &dialog, [&] { dialog.reject(); });
    EXPECT_EQ(dialog.DoModal(), QDialog::Rejected);
    EXPECT_EQ(shutdownsWhenClosed, 1u) << "Escape ran the shutdown at once";
    EXPECT_EQ(timer.killed.size(), 1u) << "and only once";
    EXPECT_EQ(uitest::ReadAll(dir.Path("Orvel.mml")), uitest::kDefaultSong);
  }
}

TEST_F(ModalRun, ClosingWhilePlayingSavesTheEditorsCurrentText) {
  auto* song = qobject_cast<QPlainTextEdit*>(dialog.Control(1003));
  Run(
      [&] {
        song->setPlainText(QStringLiteral("O4 CDE\n:\nド"));
        qobject_cast<QPushButton*>(dialog.Control(1002))->click();
        for (int call = 0; call < 5; ++call) timer.Fire();
        song->setPlainText(QStringLiteral("edited after Play\n"));
      },
      [&] { dialog.close(); });
  EXPECT_FALSE(dialog.m_sequencer.m_playing);
  EXPECT_EQ(uitest::ReadAll(dir.Path("Orvel.mml")), QByteArray("edited after Play\r\n"));
  EXPECT_EQ(uitest::ReadAll(dir.Path("Orvel.ini")), uitest::DefaultSettingsFile());
}

TEST_F(ModalRun, TheSongFileIsReadAtStartUpAndWrittenBackByteForByte) {
  // Japanese text in code page 932 ("ドレミ") with CR LF line ends.
  const QByteArray stored("L8 CDE\r\n\x83h\x83\x8C\x83\x7E\r\n", 16);
  {
    QFile file(dir.Path("Orvel.mml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(stored);
  }
  QString shown;
  Run([&] { shown = qobject_cast<QPlainTextEdit*>(dialog.Control(1003))->toPlainText(); },
      [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
  EXPECT_EQ(shown, QStringLiteral("L8 CDE\nドレミ\n"));
  EXPECT_EQ(uitest::ReadAll(dir.Path("Orvel.mml")), stored);
}

TEST_F(ModalRun, ClearThenCloseWritesAnEmptySongFile) {
  Run([&] { qobject_cast<QPushButton*>(dialog.Control(1001))->click(); },
      [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
  QFile file(dir.Path("Orvel.mml"));
  ASSERT_TRUE(file.exists());
  EXPECT_EQ(file.size(), 0);
}

}  // namespace
