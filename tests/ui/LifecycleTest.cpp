// The whole modal run: start-up, the user's Escape or close box, and the shutdown that writes
// the settings and the song into the working directory.
#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <functional>

#include "app/ui/Orvel_mfcDlg.h"
#include "platform/files/CFile.h"
#include "platform/win32/LastError.h"
#include "tests/ui/UiTestSupport.h"

namespace {

class ModalRun : public ::testing::Test {
 protected:
  // Runs the dialog modally; once it is up, `whileRunning` acts as the user, then `close` ends it.
  int Run(const std::function<void()>& whileRunning, const std::function<void()>& close) {
    QTimer::singleShot(0, &dialog, [&] {
      running = dialog.isVisible() && dialog.Core().SettingsLoaded();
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
  EXPECT_EQ(dialog.Core().ClockTimerId(), 0u);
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
        ASSERT_TRUE(uitest::ClickThroughWindow(*dialog.Control(1002)));
        for (int call = 0; call < 5; ++call) timer.Fire();
        song->setPlainText(QStringLiteral("edited after Play\n"));
      },
      [&] { dialog.close(); });
  EXPECT_FALSE(dialog.Core().Sequencer().m_playing);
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
  Run([&] { ASSERT_TRUE(uitest::ClickThroughWindow(*dialog.Control(1001))); },
      [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
  QFile file(dir.Path("Orvel.mml"));
  ASSERT_TRUE(file.exists());
  EXPECT_EQ(file.size(), 0);
}

// What the box that closing shows looked like, and which of its buttons was pressed.
struct SaveFailureAnswer {
  bool shown = false;
  QString caption;
  QString text;
  QString buttons;
};

// Waits for the box; answers it with a mouse click on the button named `button`.
void AnswerSaveFailureBox(const char* button, SaveFailureAnswer& seen) {
  QTimer::singleShot(20, [button, &seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) {
      AnswerSaveFailureBox(button, seen);
      return;
    }
    seen.shown = true;
    seen.caption = box->windowTitle();
    seen.text = box->text();
    for (QAbstractButton* b : box->buttons()) seen.buttons += b->text() + QChar('|');
    EXPECT_EQ(box->defaultButton()->objectName(), QStringLiteral("goBack"));
    auto* target = box->findChild<QPushButton*>(QString::fromLatin1(button));
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(uitest::ClickThroughWindow(*target));
  });
}

TEST_F(ModalRun, UnsavableSongAsksAndGoingBackKeepsTheWindowAndTheSong) {
  ASSERT_TRUE(QDir(dir.Path(QString())).mkdir(QStringLiteral("Orvel.mml")));
  auto* song = qobject_cast<QPlainTextEdit*>(dialog.Control(1003));
  SaveFailureAnswer first;
  SaveFailureAnswer second;
  bool stillOpen = false;
  bool clockRunning = false;
  QString textAfterGoingBack;
  // Ends the run should a box never come, so the check fails instead of hanging.
  QTimer::singleShot(10000, &dialog, [&] { dialog.reject(); });
  Run(
      [&] {
        song->setPlainText(QStringLiteral("CDE my tune"));
        AnswerSaveFailureBox("goBack", first);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        stillOpen = dialog.isVisible();
        clockRunning = timer.Running();
        textAfterGoingBack = song->toPlainText();
        AnswerSaveFailureBox("closeAnyway", second);
      },
      [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
  EXPECT_TRUE(first.shown);
  EXPECT_EQ(first.caption, QStringLiteral("■保存できません"));
  const QString reason = QString::fromLocal8Bit(SystemErrorText(EISDIR));
  EXPECT_TRUE(
      first.text.contains(QDir(dir.Path(QString())).absoluteFilePath("Orvel.mml") + ": " + reason))
      << first.text.toStdString();
  EXPECT_FALSE(first.text.contains(QStringLiteral("Orvel.ini"))) << "the settings were written";
  // Two answers, in the order the platform lays them out.
  EXPECT_EQ(first.buttons.size(), QStringLiteral("保存せずに終了|戻る|").size());
  EXPECT_TRUE(first.buttons.contains(QStringLiteral("保存せずに終了|")));
  EXPECT_TRUE(first.buttons.contains(QStringLiteral("戻る|")));
  EXPECT_TRUE(stillOpen);
  EXPECT_TRUE(clockRunning);
  EXPECT_EQ(textAfterGoingBack, QStringLiteral("CDE my tune"));

  EXPECT_TRUE(second.shown);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_FALSE(timer.Running());
  EXPECT_TRUE(QFileInfo(dir.Path("Orvel.mml")).isDir()) << "left as it was";
  EXPECT_EQ(uitest::ReadAll(dir.Path("Orvel.ini")), uitest::DefaultSettingsFile());
}

TEST_F(ModalRun, UnsavableSettingsAreNamedAndClosingAnywayLeavesThemAlone) {
  ASSERT_TRUE(QDir(dir.Path(QString())).mkdir(QStringLiteral("Orvel.ini")));
  SaveFailureAnswer seen;
  QTimer::singleShot(10000, &dialog, [&] { dialog.reject(); });
  Run([&] { AnswerSaveFailureBox("closeAnyway", seen); },
      [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
  EXPECT_TRUE(seen.shown);
  EXPECT_TRUE(seen.text.contains(QDir(dir.Path(QString())).absoluteFilePath("Orvel.ini") + ": "))
      << seen.text.toStdString();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(QFileInfo(dir.Path("Orvel.ini")).isDir());
  EXPECT_EQ(uitest::ReadAll(dir.Path("Orvel.mml")), uitest::kDefaultSong) << "the song was saved";
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Another copy of the program in the same folder saves its song while this window runs; closing
// this one asks before replacing that save.
struct ChangedSongCase {
  const char* what;
  const char* button;
  QByteArray file;  // the song file once the window is gone
};

void PrintTo(const ChangedSongCase& c, std::ostream* os) { *os << c.what; }

class ChangedSongRun : public ModalRun, public testing::WithParamInterface<ChangedSongCase> {};

TEST_P(ChangedSongRun, ClosingAsksBeforeReplacingWhatAnotherCopySaved) {
  const ChangedSongCase& c = GetParam();
  ASSERT_TRUE(WriteFile(dir.Path("Orvel.mml"), "old song"));
  auto* song = qobject_cast<QPlainTextEdit*>(dialog.Control(1003));
  SaveFailureAnswer asked;
  SaveFailureAnswer askedAgain;
  bool stillOpen = false;
  bool stillPlaying = false;
  QString textAfterGoingBack;
  QTimer::singleShot(10000, &dialog, [&] { dialog.reject(); });
  Run(
      [&] {
        song->setPlainText(QStringLiteral("CDE mine"));
        ASSERT_TRUE(uitest::ClickThroughWindow(*dialog.Control(1002)));  // Play
        // The other copy's save: a new file renamed over the old one, as the program saves.
        ASSERT_TRUE(WriteFile(dir.Path("theirs.tmp"), "theirs"));
        ASSERT_EQ(std::rename(dir.Path("theirs.tmp").toLocal8Bit().constData(),
                              dir.Path("Orvel.mml").toLocal8Bit().constData()),
                  0);
        AnswerSaveFailureBox(c.button, asked);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        stillOpen = dialog.isVisible();
        stillPlaying = dialog.Core().Sequencer().m_playing;
        textAfterGoingBack = song->toPlainText();
        if (stillOpen) AnswerSaveFailureBox("dontSave", askedAgain);
      },
      [&] {
        if (dialog.isVisible()) QTest::keyClick(&dialog, Qt::Key_Escape);
      });
  ASSERT_TRUE(asked.shown);
  EXPECT_EQ(asked.caption, QStringLiteral("■曲ファイルが書き換えられています"));
  EXPECT_TRUE(asked.text.contains(QDir(dir.Path(QString())).absoluteFilePath("Orvel.mml")))
      << asked.text.toStdString();
  EXPECT_EQ(asked.buttons.size(), QStringLiteral("上書き|保存しない|戻る|").size());
  for (const char* button : {"上書き|", "保存しない|", "戻る|"})
    EXPECT_TRUE(asked.buttons.contains(QString::fromUtf8(button))) << button;
  const bool wentBack = std::string(c.button) == "goBack";
  EXPECT_EQ(stillOpen, wentBack);
  if (wentBack) {
    EXPECT_TRUE(stillPlaying) << "going back stops nothing";
    EXPECT_EQ(textAfterGoingBack, QStringLiteral("CDE mine"));
    EXPECT_TRUE(askedAgain.shown) << "the next close asks again";
  }
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(uitest::ReadAll(dir.Path("Orvel.mml")), c.file);
  EXPECT_EQ(uitest::ReadAll(dir.Path("Orvel.ini")), uitest::DefaultSettingsFile());
}

INSTANTIATE_TEST_SUITE_P(Answers, ChangedSongRun,
                         testing::Values(ChangedSongCase{"overwrite", "overwrite", "CDE mine"},
                                         ChangedSongCase{"dont_save", "dontSave", "theirs"},
                                         ChangedSongCase{"go_back_then_dont_save", "goBack",
                                                         "theirs"}),
                         [](const testing::TestParamInfo<ChangedSongCase>& param) {
                           return std::string(param.param.what);
                         });

TEST_F(ModalRun, ASongFileUnchangedOnDiskIsReplacedWithoutAQuestion) {
  ASSERT_TRUE(WriteFile(dir.Path("Orvel.mml"), "old song"));
  int boxes = 0;
  QTimer::singleShot(10000, &dialog, [&] { dialog.reject(); });
  Run(
      [&] {
        qobject_cast<QPlainTextEdit*>(dialog.Control(1003))->setPlainText(QStringLiteral("new"));
      },
      [&] {
        QTimer::singleShot(0, &dialog, [&] {
          if (QApplication::activeModalWidget() != nullptr) {
            ++boxes;
            QApplication::activeModalWidget()->close();
          }
        });
        QTest::keyClick(&dialog, Qt::Key_Escape);
      });
  EXPECT_EQ(boxes, 0);
  EXPECT_EQ(uitest::ReadAll(dir.Path("Orvel.mml")), "new");
}

// A song file that would not open at start-up is kept at close, and the box says why.
TEST_F(ModalRun, ASongFileLockedAtStartUpIsKeptAndTheBoxSaysItWasNotRead) {
  ASSERT_TRUE(WriteFile(dir.Path("Orvel.mml"), "old song"));
  CFile holder;
  ASSERT_TRUE(
      holder.Open(QDir(dir.Path(QString())).absoluteFilePath("Orvel.mml").toLocal8Bit().constData(),
                  CFile::modeRead | CFile::shareExclusive | CFile::typeBinary));
  SaveFailureAnswer seen;
  QString shown;
  QTimer::singleShot(10000, &dialog, [&] { dialog.reject(); });
  Run(
      [&] {
        shown = qobject_cast<QPlainTextEdit*>(dialog.Control(1003))->toPlainText();
        holder.Close();  // by the close it could be written
        AnswerSaveFailureBox("closeAnyway", seen);
      },
      [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
  EXPECT_EQ(shown.toUtf8(), QByteArray(uitest::kDefaultSong).replace("\r\n", "\n"));
  ASSERT_TRUE(seen.shown);
  const QString reason = QString::fromLocal8Bit(SystemErrorText(EWOULDBLOCK));
  EXPECT_TRUE(seen.text.contains(
      QDir(dir.Path(QString())).absoluteFilePath("Orvel.mml") +
      QStringLiteral(": 起動時に読み込めなかったため、書き換えずに残しました (") + reason +
      QChar(')')))
      << seen.text.toStdString();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(uitest::ReadAll(dir.Path("Orvel.mml")), "old song");
  EXPECT_EQ(uitest::ReadAll(dir.Path("Orvel.ini")), uitest::DefaultSettingsFile());
}

}  // namespace
