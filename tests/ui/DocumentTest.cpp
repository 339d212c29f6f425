// The song as a document, used through the window's keys and menu: the caption names the open
// file and marks changes, Ctrl+S / Ctrl+Shift+S / Ctrl+O / Ctrl+N, the recent files, and the
// question closing asks about a changed file. The file dialogs are a scripted stand-in.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/ui/DiagnosticsList.h"
#include "app/ui/LineNumberMargin.h"
#include "app/ui/Orvel_mfcDlg.h"
#include "app/ui/PlaybackControls.h"
#include "app/ui/SongDiagnosticsView.h"
#include "app/ui/SongFileCommands.h"
#include "tests/ui/ScriptedPicker.h"
#include "tests/ui/ShownDialog.h"

namespace uitest {

bool DropOnto(QWidget& target, const QString& path) {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path)});
  const QPoint where = target.rect().center();
  QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &drop);
  return drop.isAccepted();
}

}  // namespace uitest

namespace {

const QString kPlain = QStringLiteral("Orvel - MML tune player");

class DocumentDialog : public uitest::ShownDialog {
 protected:
  void SetUp() override {
    uitest::ShownDialog::SetUp();
    dialog.SetFilePicker(std::make_unique<uitest::ScriptedPicker>(answers));
  }
  void TearDown() override {
    answers.atClose = SaveChangesAnswer::DontSave;
    uitest::ShownDialog::TearDown();
  }

  QPlainTextEdit& Editor() { return *qobject_cast<QPlainTextEdit*>(dialog.Control(1003)); }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(dialog.windowHandle(), key, modifiers);
  }
  // Typing at the end of the editor's text, the focus put there by a click.
  void TypeAtEnd(const char* text) {
    QTest::mouseClick(Editor().viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::keyClick(&Editor(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(&Editor(), text);
  }
  void Write(const QString& name, const QByteArray& bytes) {
    QFile file(dir.Path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  QString Path(const char* name) { return dir.Path(QString::fromLatin1(name)); }
  QMenu* RecentMenu() {
    return dialog.SystemMenu().findChild<QMenu*>(QStringLiteral("recentFiles"));
  }
  // A file dragged onto the window and dropped; true when the window took it.
  bool DropFile(const QString& path) { return uitest::DropOnto(dialog, path); }
  QStringList RecentShown() {
    QMenu* menu = RecentMenu();
    emit menu->aboutToShow();
    QStringList shown;
    for (QAction* action : menu->actions()) shown << action->text();
    return shown;
  }

  uitest::Answers answers;
};

TEST_F(DocumentDialog, TheCaptionNamesTheOpenFileAndMarksItsChanges) {
  EXPECT_EQ(dialog.windowTitle(), kPlain) << "Orvel.mml's text as loaded";
  Write(QStringLiteral("song.mml"), "ABC");
  answers.names = {Path("song.mml")};
  Key(Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(Editor().toPlainText(), QStringLiteral("ABC"));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("song.mml - ") + kPlain);
  TypeAtEnd("D");
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("song.mml * - ") + kPlain);
  Key(Qt::Key_Backspace);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("song.mml - ") + kPlain)
      << "the text as it was opened is unchanged again";
  TypeAtEnd("E");
  QTest::keyClick(&Editor(), Qt::Key_Return);
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(uitest::ReadAll(Path("song.mml")), QByteArray("ABCE\r\n"));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("song.mml - ") + kPlain);
  EXPECT_TRUE(answers.names.empty());
  EXPECT_TRUE(answers.failures.isEmpty());
}

TEST_F(DocumentDialog, CtrlSWithoutAFileSavesAsAndThenToThatFile) {
  TypeAtEnd("X");
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("* - ") + kPlain);
  answers.names = {Path("first")};
  Key(Qt::Key_S, Qt::ControlModifier);
  const QByteArray first = uitest::kDefaultSong + "X";
  EXPECT_EQ(uitest::ReadAll(Path("first.mml")), first);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("first.mml - ") + kPlain);
  TypeAtEnd("Y");
  Key(Qt::Key_S, Qt::ControlModifier);  // no name asked: the queue of names is empty
  EXPECT_EQ(uitest::ReadAll(Path("first.mml")), first + "Y");
  answers.names = {Path("second.mml")};
  Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(uitest::ReadAll(Path("second.mml")), first + "Y");
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("second.mml - ") + kPlain);
}

TEST_F(DocumentDialog, SaveAsAddsTheSuffixOfTheSongFilterAndTheFileOpensAgain) {
  struct Case {
    const char* typed;
    bool songFilter;
    const char* written;
  };
  const Case cases[] = {{"saved1", true, "saved1.mml"},
                        {"plain", false, "plain"},
                        {"notes.txt", true, "notes.txt"},
                        {"upper.MML", true, "upper.MML"}};
  for (const Case& c : cases) {
    answers.names = {Path(c.typed)};
    answers.songFilter = c.songFilter;
    Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(uitest::ReadAll(Path(c.written)), uitest::kDefaultSong) << c.typed;
  }
  EXPECT_EQ(dir.Entries(), (QStringList{"notes.txt", "plain", "saved1.mml", "upper.MML"}))
      << "these and nothing else";
  // A drop takes the saved file as a song file.
  Editor().clear();
  EXPECT_TRUE(DropFile(Path("saved1.mml")));
  EXPECT_EQ(Editor().toPlainText(),
            QString::fromLatin1(uitest::kDefaultSong).replace("\r\n", "\n"));
}

TEST_F(DocumentDialog, CtrlNEmptiesTheSongAsksWhenChangesWouldBeLostAndIsUndone) {
  const QString song = Editor().toPlainText();
  Key(Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(answers.discardAsked, 0) << "the start-up text is unchanged";
  EXPECT_TRUE(Editor().toPlainText().isEmpty());
  EXPECT_EQ(dialog.windowTitle(), kPlain);
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Editor().toPlainText(), song);

  Write(QStringLiteral("a.mml"), "CDE");
  answers.names = {Path("a.mml")};
  answers.discard = true;  // the text taken back differs from the new, empty song
  Key(Qt::Key_O, Qt::ControlModifier);
  ASSERT_EQ(Editor().toPlainText(), QStringLiteral("CDE"));
  answers.discardAsked = 0;
  TypeAtEnd("F");
  answers.discard = false;
  Key(Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(answers.discardAsked, 1);
  EXPECT_EQ(Editor().toPlainText(), QStringLiteral("CDEF"));
  answers.discard = true;
  Key(Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(answers.discardAsked, 2);
  EXPECT_TRUE(Editor().toPlainText().isEmpty());
  EXPECT_EQ(dialog.windowTitle(), kPlain) << "a new song names no file";
  EXPECT_FALSE(dialog.Files().Document().Named());
}

TEST_F(DocumentDialog, TheMenuListsTheLastEightFilesMostRecentFirst) {
  EXPECT_EQ(RecentShown(), QStringList{QStringLiteral("(なし)")});
  EXPECT_FALSE(QFileInfo::exists(dir.ConfigPath(QString()))) << "made only when needed";
  for (int i = 1; i <= 9; ++i) {
    const QString name = QStringLiteral("%1.mml").arg(i);
    Write(name, QByteArray::number(i));
    answers.names = {dir.Path(name)};
    Key(Qt::Key_O, Qt::ControlModifier);
  }
  answers.names = {Path("saved.mml")};
  Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);  // saving counts too
  answers.names = {Path("4.mml")};
  Key(Qt::Key_O, Qt::ControlModifier);  // again: to the top, once
  QStringList expected{Path("4.mml"), Path("saved.mml")};
  for (int i : {9, 8, 7, 6, 5, 3}) expected << dir.Path(QStringLiteral("%1.mml").arg(i));
  EXPECT_EQ(RecentShown(), expected);
  EXPECT_EQ(uitest::ReadAll(dir.ConfigPath(QStringLiteral("recent"))),
            (expected.join(QChar('\n')) + QChar('\n')).toLocal8Bit());
  EXPECT_FALSE(uitest::ReadAll(QStringLiteral("Orvel.ini")).contains("mml"))
      << "the settings file holds none of it";
  // Choosing an entry opens it.
  RecentMenu()->actions().at(6)->trigger();
  EXPECT_EQ(Editor().toPlainText(), QStringLiteral("5"));
  EXPECT_EQ(RecentShown().first(), Path("5.mml"));
}

// Closing with a changed open file: the question's answer, the files it leaves.
struct CloseCase {
  SaveChangesAnswer answer;
  bool closes;
  QByteArray songFile;  // song.mml afterwards
};

class CloseQuestion : public DocumentDialog, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseQuestion, TheAnswerDecidesTheFileAndOrvelMmlGetsTheEditorsText) {
  const CloseCase c = GetParam();
  Write(QStringLiteral("song.mml"), "ABC");
  answers.names = {Path("song.mml")};
  Key(Qt::Key_O, Qt::ControlModifier);
  TypeAtEnd("D");
  Press(1002);
  answers.atClose = c.answer;
  Key(Qt::Key_Escape);
  EXPECT_EQ(answers.closeAsked, QStringList{QStringLiteral("song.mml")});
  EXPECT_EQ(dialog.isVisible(), !c.closes);
  EXPECT_EQ(uitest::ReadAll(Path("song.mml")), c.songFile);
  if (c.closes) {
    EXPECT_EQ(uitest::ReadAll(Path("Orvel.mml")), QByteArray("ABCD"));
    EXPECT_EQ(uitest::ReadAll(Path("Orvel.ini")), uitest::DefaultSettingsFile());
  } else {
    EXPECT_FALSE(QFileInfo::exists(Path("Orvel.mml"))) << "nothing written";
    EXPECT_TRUE(dialog.Core().Sequencer().m_playing) << "the music plays on";
    EXPECT_EQ(Editor().toPlainText(), QStringLiteral("ABCD"));
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, CloseQuestion,
                         ::testing::Values(CloseCase{SaveChangesAnswer::Save, true, "ABCD"},
                                           CloseCase{SaveChangesAnswer::DontSave, true, "ABC"},
                                           CloseCase{SaveChangesAnswer::Cancel, false, "ABC"}));

TEST_F(DocumentDialog, AnUnchangedFileOrNoFileClosesWithoutAQuestion) {
  TypeAtEnd("Z");  // changed, but no file of the user's: Orvel.mml takes it
  Key(Qt::Key_Escape);
  EXPECT_TRUE(answers.closeAsked.isEmpty());
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(uitest::ReadAll(Path("Orvel.mml")), uitest::kDefaultSong + "Z");
}

// Answers the next message box with a click on the button named objectName (the first button
// when empty), once it is up; gives up after two seconds.
void AnswerBox(const QString& objectName, QString& caption, int tries = 100) {
  QTimer::singleShot(20, [objectName, &caption, tries] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) {
      if (tries > 0) AnswerBox(objectName, caption, tries - 1);
      return;
    }
    caption = box->windowTitle();
    QAbstractButton* button =
        objectName.isEmpty() ? box->buttons().first() : box->findChild<QPushButton*>(objectName);
    ASSERT_NE(button, nullptr);
    button->click();
  });
}

TEST_F(DocumentDialog, GoingBackFromTheSaveFailureLeavesTheMusicPlaying) {
  ASSERT_TRUE(QDir(dir.Path(QString())).mkdir(QStringLiteral("Orvel.mml")));
  Press(1002);
  for (int call = 0; call < 5; ++call) timer.Fire();
  const auto position = dialog.Core().Sequencer().m_channels[0].position;
  QString caption;
  AnswerBox(QStringLiteral("goBack"), caption);
  Key(Qt::Key_Escape);
  EXPECT_EQ(caption, QStringLiteral("■保存できません"));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.Core().Sequencer().m_playing);
  timer.Fire();
  EXPECT_GE(dialog.Core().Sequencer().m_channels[0].position, position) << "still running";
  AnswerBox(QStringLiteral("closeAnyway"), caption);
  Key(Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_FALSE(dialog.Core().Sequencer().m_playing);
}

// Started on a song file whose text has warnings, with the window's own boxes.
class PlainDialog : public uitest::ShownDialog {
 protected:
  void SetUp() override {
    QFile song(dir.Path(QStringLiteral("Orvel.mml")));
    ASSERT_TRUE(song.open(QIODevice::WriteOnly));
    song.write("T C32 & R");
    song.close();
    uitest::ShownDialog::SetUp();
  }
};

TEST_F(PlainDialog, MessageBoxesCarryTheWindowsCaptionWithoutTheWarningCount) {
  QSignalSpy checked(&dialog.Diagnostics(), &SongDiagnosticsView::Checked);
  dialog.Diagnostics().CheckNow();
  ASSERT_TRUE(checked.count() > 0 || checked.wait(5000));
  ASSERT_TRUE(dialog.windowTitle().contains(QStringLiteral("警告")));
  // A dropped song file that is gone by the time it is read: the window's own failure box.
  QString caption;
  AnswerBox(QString(), caption);
  EXPECT_TRUE(uitest::DropOnto(dialog, dir.Path(QStringLiteral("gone.mml"))));
  EXPECT_EQ(caption, kPlain);
}

TEST_F(PlainDialog, TheWindowsOwnCloseQuestionNamesTheFileAndItsButtonsDecide) {
  struct Case {
    const char* button;
    bool closes;
    QByteArray songFile;
  };
  QFile song(dir.Path(QStringLiteral("tune.mml")));
  ASSERT_TRUE(song.open(QIODevice::WriteOnly));
  song.write("ABC");
  song.close();
  ASSERT_TRUE(uitest::DropOnto(dialog, song.fileName()));
  auto* editor = qobject_cast<QPlainTextEdit*>(dialog.Control(1003));
  editor->setFocus(Qt::MouseFocusReason);
  QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(editor, "D");
  for (const Case& c : {Case{"cancel", false, "ABC"}, Case{"save", true, "ABCD"}}) {
    SCOPED_TRACE(c.button);
    QString caption;
    QString text;
    QTimer::singleShot(20, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        text = box->text();
      }
    });
    AnswerBox(QString::fromLatin1(c.button), caption);
    QTest::keyClick(dialog.windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(caption, kPlain);
    EXPECT_EQ(text, QStringLiteral("tune.mml への変更を保存しますか?"));
    EXPECT_EQ(dialog.isVisible(), !c.closes);
    EXPECT_EQ(uitest::ReadAll(song.fileName()), c.songFile);
  }
  EXPECT_EQ(uitest::ReadAll(dir.Path(QStringLiteral("Orvel.mml"))), QByteArray("ABCD"));
}

TEST_F(DocumentDialog, LineNumbersAndTheFindingsListAreMenuTogglesKeptForTheNextRun) {
  QAction* numbers = nullptr;
  QAction* list = nullptr;
  for (QAction* action : dialog.SystemMenu().actions()) {
    if (action->text() == QStringLiteral("行番号")) numbers = action;
    if (action->text() == QStringLiteral("チェック結果の一覧")) list = action;
  }
  ASSERT_NE(numbers, nullptr);
  ASSERT_NE(list, nullptr);
  const QRect viewport = Editor().viewport()->geometry();
  const QRect editor = Editor().geometry();
  EXPECT_FALSE(dialog.LineNumbers().isVisible());
  numbers->trigger();
  EXPECT_TRUE(dialog.LineNumbers().isVisible());
  EXPECT_GT(dialog.LineNumbers().width(), 0);
  EXPECT_EQ(Editor().viewport()->geometry().left(), viewport.left() + dialog.LineNumbers().width());

  QSignalSpy checked(&dialog.Diagnostics(), &SongDiagnosticsView::Checked);
  list->trigger();
  Editor().setPlainText(QStringLiteral("CDE\nT C32 & R"));
  ASSERT_TRUE(checked.wait(5000));
  QListWidget& shown = dialog.DiagnosticsListView();
  EXPECT_TRUE(shown.isVisible());
  EXPECT_LT(Editor().height(), editor.height()) << "the list takes the editor's lower part";
  EXPECT_EQ(shown.geometry().top(), Editor().geometry().bottom() + 1);
  ASSERT_EQ(static_cast<std::size_t>(shown.count()), dialog.Diagnostics().Marks().size());
  ASSERT_GE(shown.count(), 2);
  EXPECT_TRUE(shown.item(0)->text().startsWith(QStringLiteral("2:"))) << "line:column first";
  QCoreApplication::processEvents();  // the list lays its entries out
  const QRect second = shown.visualItemRect(shown.item(1));
  ASSERT_FALSE(second.isEmpty());
  // A double click as a person makes it, through the window at the entry's place.
  // Near the entry's start: a long message makes the entry wider than the list shows.
  const QPoint where =
      shown.viewport()->mapTo(&dialog, QPoint(second.left() + 8, second.center().y()));
  ASSERT_EQ(dialog.childAt(where), shown.viewport());
  QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, Qt::NoModifier, where);
  QTest::mouseDClick(dialog.windowHandle(), Qt::LeftButton, Qt::NoModifier, where);
  EXPECT_EQ(Editor().textCursor().position(), dialog.Diagnostics().Marks()[1].from);
  EXPECT_TRUE(Editor().hasFocus());

  dialog.DestroyWindow();
  COrvel_mfcDlg next;
  ASSERT_TRUE(next.OnInitDialog());
  EXPECT_TRUE(next.LineNumbers().Shown());
  EXPECT_FALSE(next.DiagnosticsListView().isHidden());
  next.DestroyWindow();
}

TEST_F(DocumentDialog, TheFollowToggleIsKeptForTheNextRun) {
  QAction* follow = nullptr;
  for (QAction* action : dialog.SystemMenu().actions()) {
    if (action->text() == QStringLiteral("追従")) follow = action;
  }
  ASSERT_NE(follow, nullptr);
  EXPECT_FALSE(dialog.Playback().Following()) << "off by default";
  follow->trigger();
  EXPECT_TRUE(dialog.Playback().Following());
  dialog.DestroyWindow();
  COrvel_mfcDlg next;
  ASSERT_TRUE(next.OnInitDialog());
  EXPECT_TRUE(next.Playback().Following());
  for (QAction* action : next.SystemMenu().actions()) {
    if (action->text() == QStringLiteral("追従")) {
      EXPECT_TRUE(action->isChecked());
    }
  }
  next.DestroyWindow();
}

TEST_F(DocumentDialog, TheStatusLineShowsTheTimeTheLengthAndTheTempoOncePlayIsPressed) {
  Editor().setPlainText(QStringLiteral("T150 L4 CDEF"));
  Press(1002);
  QLabel* status = dialog.StatusLine();
  ASSERT_NE(status, nullptr);
  EXPECT_TRUE(status->isVisible());
  // Four quarter notes at 150: 48 ticks, one on every second 16 ms call: 1.5 s. The tempo shows
  // once the first tick has read T150; 63 calls are one second played.
  for (int call = 0; call < 63; ++call) timer.Fire();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return status->text().startsWith(QStringLiteral("0:01 / 0:01   テンポ 150")); }, 3000))
      << status->text().toStdString();
  EXPECT_TRUE(status->text().endsWith(QStringLiteral("1:1"))) << "the cursor's line and column";
  Press(1005);
}

}  // namespace
