// Play, Stop and Clear, the keys that press them, and the About command, on a dialog that has
// run its start-up in a temporary directory. The clock's timer only runs when a test fires it.
#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

#include "app/ui/AboutDlg.h"
#include "app/ui/Orvel_mfcDlg.h"
#include "app/ui/Translations.h"
#include "res/StringTable.h"
#include "tests/support/DialogCoreTestAccess.h"
#include "tests/ui/ShownDialog.h"
#include "tests/ui/UiTestSupport.h"

namespace {

class StartedDialog : public uitest::ShownDialog {
 protected:
  QPlainTextEdit* Edit(int id) { return qobject_cast<QPlainTextEdit*>(dialog.Control(id)); }

  // A key pressed as the keyboard gives it: through the window, to whatever has the focus, with
  // the window's shortcuts seen first.
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(dialog.windowHandle(), key, modifiers);
  }

  bool SlotPlaying(int slot) {
    IDirectSoundBuffer* buffer = dialog.Core().Sound().SlotBuffer(slot);
    DWORD status = 0;
    return buffer != nullptr && buffer->GetStatus(&status) == DS_OK &&
           (status & DSBSTATUS_PLAYING) != 0;
  }

  // True when every driven channel's text lies inside m_song's own buffer.
  bool ChannelsPointIntoSong() {
    const char* begin = dialog.Core().Song().constData();
    const char* end = begin + dialog.Core().Song().size();
    for (int c = 0; c < 16; ++c) {
      const char* text = dialog.Core().Sequencer().m_channels[c].text;
      if (text < begin || text > end) return false;
    }
    return true;
  }
};

TEST_F(StartedDialog, StartUpShowsTheDefaultSongAndTheReferenceWithPlayFocused) {
  EXPECT_EQ(dialog.Core().Song(), uitest::Bytes(uitest::kDefaultSong));
  EXPECT_EQ(Edit(1003)->toPlainText(),
            QString::fromLatin1(uitest::kDefaultSong).replace("\r\n", "\n"));
  EXPECT_TRUE(Edit(1006)->toPlainText().startsWith(
      QStringLiteral("--------------------------------------\n■コマンド一覧\n")));
  EXPECT_TRUE(Edit(1006)->toPlainText().contains(QStringLiteral("ch03-0:WAVE_NOISE1\n")));
  EXPECT_TRUE(dialog.Core().SettingsLoaded());
  EXPECT_EQ(dialog.m_uiTimerId, COrvel_mfcDlg::kUiTimerId);
  EXPECT_NE(dialog.Core().ClockTimerId(), 0u);
  EXPECT_EQ(timer.begun, std::vector<UINT>{16});
  EXPECT_EQ(QApplication::focusWidget(), Button(1002));
  EXPECT_FALSE(dialog.Core().Sequencer().m_playing);
}

TEST_F(StartedDialog, PlayStartsTheEditorsTextFromMSong) {
  Edit(1003)->setPlainText(QStringLiteral("T150 CDE\n:\nO3 G"));
  Press(1002);
  EXPECT_TRUE(dialog.Core().Sequencer().m_playing);
  EXPECT_EQ(dialog.Core().Song(), uitest::Bytes(QByteArray("T150 CDE\r\n:\r\nO3 G")));
  EXPECT_TRUE(ChannelsPointIntoSong());
  EXPECT_EQ(dialog.Core().Sequencer().m_channels[1].text, dialog.Core().Song().constData() + 11);
}

TEST_F(StartedDialog, UnchangedEditorKeepsTheSongBytesExactly) {
  // A lone LF is not what the editor gives back, so only an untouched editor keeps it.
  {
    const std::scoped_lock lock(dialog.Core().StateLock());
    DialogCoreTestAccess::Song(dialog.Core()) = uitest::Bytes(QByteArray("C\nD\r\n\x81\x60", 7));
  }
  dialog.UpdateData(FALSE);
  dialog.UpdateData(TRUE);
  EXPECT_EQ(dialog.Core().Song(), uitest::Bytes(QByteArray("C\nD\r\n\x81\x60", 7)));
  QTest::keyClick(Edit(1003), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(Edit(1003), "E");
  dialog.UpdateData(TRUE);
  EXPECT_EQ(dialog.Core().Song(), uitest::Bytes(QByteArray("C\r\nD\r\n\x81\x60"
                                                           "E",
                                                           9)));
}

TEST_F(StartedDialog, PlayWhilePlayingRestartsWithTheCurrentText) {
  Edit(1003)->setPlainText(QStringLiteral("CDEFGAB"));
  Press(1002);
  for (int call = 0; call < 12; ++call) timer.Fire();
  EXPECT_GT(dialog.Core().Sequencer().m_channels[0].position, 0);

  Edit(1003)->setPlainText(QStringLiteral("GGG"));
  Press(1002);
  EXPECT_TRUE(dialog.Core().Sequencer().m_playing);
  EXPECT_EQ(dialog.Core().Song(), uitest::Bytes(QByteArray("GGG")));
  EXPECT_EQ(dialog.Core().Sequencer().m_channels[0].position, 0);
  EXPECT_TRUE(ChannelsPointIntoSong());
}

TEST_F(StartedDialog, StopClearsTheFlagOnlyAndDoesNotReadTheEditor) {
  Press(1002);
  const ByteString played = dialog.Core().Song();
  Edit(1003)->setPlainText(QStringLiteral("changed"));
  Press(1005);
  EXPECT_FALSE(dialog.Core().Sequencer().m_playing);
  EXPECT_EQ(dialog.Core().Song(), played);
  EXPECT_EQ(Edit(1003)->toPlainText(), QStringLiteral("changed"));
  Press(1005);  // Stop while idle changes nothing
  EXPECT_FALSE(dialog.Core().Sequencer().m_playing);
}

TEST_F(StartedDialog, ClearStopsAndEmptiesTheEditorButNotThePanel) {
  const QString panel = Edit(1006)->toPlainText();
  const ByteString reference = dialog.Core().Reference();
  Press(1002);
  Press(1001);
  EXPECT_FALSE(dialog.Core().Sequencer().m_playing);
  EXPECT_TRUE(dialog.Core().Song().isEmpty());
  EXPECT_TRUE(Edit(1003)->toPlainText().isEmpty());
  EXPECT_EQ(Edit(1006)->toPlainText(), panel);
  EXPECT_EQ(dialog.Core().Reference(), reference);
  timer.Fire();  // an idle tick after Clear only stops what still sounds
  EXPECT_FALSE(dialog.Core().Sequencer().m_playing);
}

TEST_F(StartedDialog, EachButtonIsWhatLiesAtItsCentre) {
  // Nothing drawn over the button row (its etched frame) may take the clicks.
  for (int id : {1002, 1005, 1001}) {
    QPushButton* button = Button(id);
    EXPECT_EQ(dialog.childAt(button->geometry().center()), button) << id;
  }
}

TEST_F(StartedDialog, StopAndClearSilenceAVoiceStillRingingInARest) {
  struct Case {
    const char* what;
    int button;
  };
  for (const Case& c : {Case{"Stop", 1005}, Case{"Clear", 1001}}) {
    SCOPED_TRACE(c.what);
    Edit(1003)->setPlainText(QStringLiteral("C R1:D1"));  // channel 1 still holds its note
    Press(1002);
    for (int call = 0; call < 40; ++call) timer.Fire();  // C from call 3, its rest from call 39
    ASSERT_EQ(dialog.Core().Sequencer().m_channels[0].silent, 1) << "channel 0 rests";
    ASSERT_TRUE(SlotPlaying(0)) << "while its C rings on";
    ASSERT_TRUE(SlotPlaying(1));
    Press(c.button);
    timer.Fire();
    EXPECT_FALSE(SlotPlaying(0));
    EXPECT_FALSE(SlotPlaying(1));
    EXPECT_FALSE(dialog.Core().Sequencer().m_playing);
  }
}

TEST_F(StartedDialog, ARestLetsTheVoiceRingOnWhilePlaying) {
  Edit(1003)->setPlainText(QStringLiteral("C R1"));
  Press(1002);
  for (int call = 0; call < 60; ++call) timer.Fire();
  EXPECT_EQ(dialog.Core().Sequencer().m_channels[0].silent, 1);
  EXPECT_TRUE(SlotPlaying(0));
}

TEST_F(StartedDialog, ClearIsUndoneAndRedoneWithTheEditorsKeys) {
  const QString song = Edit(1003)->toPlainText();
  Press(1001);
  ASSERT_TRUE(Edit(1003)->toPlainText().isEmpty());
  Edit(1003)->setFocus(Qt::MouseFocusReason);
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Edit(1003)->toPlainText(), song);
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(Edit(1003)->toPlainText().isEmpty());
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Edit(1003)->toPlainText(), song);
  Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_TRUE(Edit(1003)->toPlainText().isEmpty());
  Key(Qt::Key_Z, Qt::ControlModifier);
  dialog.UpdateData(TRUE);
  EXPECT_EQ(dialog.Core().Song(), uitest::Bytes(uitest::kDefaultSong))
      << "the text taken back plays and saves as before";
}

TEST_F(StartedDialog, CtrlZRightAfterAClickOnClearTakesItBack) {
  const QString song = Edit(1003)->toPlainText();
  Press(1001);
  ASSERT_TRUE(Edit(1003)->toPlainText().isEmpty());
  EXPECT_EQ(QApplication::focusWidget(), Edit(1003));
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Edit(1003)->toPlainText(), song);
}

TEST_F(StartedDialog, StartUpLeavesNothingToUndo) {
  EXPECT_FALSE(Edit(1003)->document()->isUndoAvailable());
  EXPECT_FALSE(Edit(1006)->document()->isUndoAvailable());
}

TEST_F(StartedDialog, F5PlaysAndShiftF5StopsWhereverTheFocusIs) {
  for (int focus : {1003, 1006, 1005, 1002}) {
    SCOPED_TRACE(focus);
    dialog.Control(focus)->setFocus(Qt::MouseFocusReason);
    const QString text = Edit(1003)->toPlainText();
    Key(Qt::Key_F5);
    EXPECT_TRUE(dialog.Core().Sequencer().m_playing);
    EXPECT_EQ(dialog.Core().Song(), uitest::Bytes(uitest::kDefaultSong));
    Key(Qt::Key_F5, Qt::ShiftModifier);
    EXPECT_FALSE(dialog.Core().Sequencer().m_playing);
    EXPECT_EQ(Edit(1003)->toPlainText(), text) << "the keys type nothing";
  }
}

TEST_F(StartedDialog, TheTextBoxesMenusAreInJapanese) {
  ASSERT_TRUE(InstallJapaneseQtTranslations(*QCoreApplication::instance()))
      << "Qt's Japanese translations (qt6-translations-l10n) are missing";
  QStringList texts;
  std::unique_ptr<QMenu> menu(Edit(1003)->createStandardContextMenu());
  for (QAction* action : menu->actions()) texts << action->text().section(QChar('\t'), 0, 0);
  EXPECT_TRUE(texts.contains(QStringLiteral("元に戻す(&U)"))) << texts.join(' ').toStdString();
  EXPECT_TRUE(texts.contains(QStringLiteral("貼り付け(&P)"))) << texts.join(' ').toStdString();
  texts.clear();
  menu.reset(Edit(1006)->createStandardContextMenu());
  for (QAction* action : menu->actions()) texts << action->text().section(QChar('\t'), 0, 0);
  EXPECT_TRUE(texts.contains(QStringLiteral("コピー(&C)"))) << texts.join(' ').toStdString();
}

TEST_F(StartedDialog, EnterInTheEditorIsALineBreak) {
  Edit(1003)->setPlainText(QStringLiteral("CD"));
  Edit(1003)->setFocus();
  QTest::keyClick(Edit(1003), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(Edit(1003), Qt::Key_Return);
  EXPECT_EQ(Edit(1003)->toPlainText(), QStringLiteral("CD\n"));
  EXPECT_FALSE(dialog.Core().Sequencer().m_playing);
}

TEST_F(StartedDialog, EnterInThePanelPressesPlay) {
  Edit(1006)->setFocus(Qt::MouseFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), Edit(1006));
  QTest::keyClick(Edit(1006), Qt::Key_Return);
  EXPECT_TRUE(dialog.Core().Sequencer().m_playing);
  EXPECT_EQ(dialog.Core().Song(), uitest::Bytes(uitest::kDefaultSong));
}

TEST_F(StartedDialog, EnterOnStopOrClearPressesThatButton) {
  Press(1002);
  Button(1005)->setFocus();
  QTest::keyClick(Button(1005), Qt::Key_Return);
  EXPECT_FALSE(dialog.Core().Sequencer().m_playing) << "Stop, not Play, was pressed";
  EXPECT_FALSE(dialog.Core().Song().isEmpty());

  Button(1001)->setFocus();
  QTest::keyClick(Button(1001), Qt::Key_Return);
  EXPECT_TRUE(dialog.Core().Song().isEmpty());
  EXPECT_FALSE(dialog.Core().Sequencer().m_playing);
}

TEST_F(StartedDialog, ContextMenuOutsideTheTextBoxesOpensTheAboutBox) {
  // Right-click on the button row: the dialog's own menu, ending with the About command.
  const QPoint where = dialog.Control(1002)->geometry().bottomRight() + QPoint(8, 0);
  QContextMenuEvent event(QContextMenuEvent::Mouse, where, dialog.mapToGlobal(where));
  QApplication::sendEvent(&dialog, &event);
  QMenu& menu = dialog.SystemMenu();
  EXPECT_TRUE(menu.isVisible());
  const QList<QAction*> actions = menu.actions();
  // The file commands, the recent files, the view toggles, the channels' submenu and the follow
  // toggle, then a separator and the About command.
  ASSERT_EQ(actions.size(), 13);
  EXPECT_EQ(actions[0]->text(), QStringLiteral("開く..."));
  EXPECT_EQ(actions[1]->text(), QStringLiteral("名前を付けて保存..."));
  EXPECT_EQ(actions[2]->text(), QStringLiteral("オーディオに書き出し..."));
  EXPECT_EQ(actions[3]->text(), QStringLiteral("新規"));
  EXPECT_EQ(actions[4]->text(), QStringLiteral("上書き保存"));
  EXPECT_EQ(actions[5]->text(), QStringLiteral("最近使ったファイル"));
  EXPECT_NE(actions[5]->menu(), nullptr);
  EXPECT_EQ(actions[6]->text(), QStringLiteral("行番号"));
  EXPECT_EQ(actions[7]->text(), QStringLiteral("チェック結果の一覧"));
  EXPECT_TRUE(actions[8]->isSeparator());
  EXPECT_EQ(actions[9]->text(), QStringLiteral("チャンネル"));
  EXPECT_EQ(actions[10]->text(), QStringLiteral("追従"));
  EXPECT_TRUE(actions[11]->isSeparator());
  EXPECT_EQ(actions[12]->text(), QStringLiteral("バージョン情報 Orvel_mfc(&A)..."));
  menu.hide();

  Press(1002);
  QString caption;
  QString version;
  QTimer::singleShot(0, [&] {
    auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(about, nullptr);
    caption = about->windowTitle();
    version = qobject_cast<QLabel*>(about->Built().controls[0].widget)->text();
    EXPECT_TRUE(uitest::ClickThroughWindow(*about->Built().Control(1)));
  });
  actions[12]->trigger();
  EXPECT_EQ(caption, QStringLiteral("バージョン情報 Orvel_mfc"));
  EXPECT_EQ(version, QStringLiteral("Orvel_mfc, Version 0.04"));
  EXPECT_TRUE(dialog.Core().Sequencer().m_playing) << "the About box leaves playback alone";
  EXPECT_TRUE(dialog.isVisible());
}

TEST_F(StartedDialog, OnlyTheAboutCommandOpensTheAboutBox) {
  struct Case {
    UINT command;
    bool opensAbout;
  };
  const Case cases[] = {
      {0x0010, true}, {0x001F, true}, {0xF010, false}, {0xF060, false}, {0x0020, false}};
  for (const Case& c : cases) {
    bool opened = false;
    // Closes whatever modal window the command opened, so a wrong one cannot hang the test.
    QTimer::singleShot(0, [&] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        opened = qobject_cast<CAboutDlg*>(modal) != nullptr;
        modal->close();
      }
    });
    dialog.OnSysCommand(c.command);
    QTest::qWait(20);
    EXPECT_EQ(opened, c.opensAbout) << std::hex << c.command;
  }
}

}  // namespace
