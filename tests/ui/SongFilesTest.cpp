// The window's file commands: opening a song file into the editor, saving the editor's text, and
// a song file dropped on the window. The file names and answers come from a stand-in picker.
#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QUrl>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "app/ui/AudioExport.h"
#include "app/ui/Orvel_mfcDlg.h"
#include "app/ui/SongFilePicker.h"
#include "render/SongRender.h"
#include "tests/ui/ScriptedPicker.h"
#include "tests/ui/UiTestSupport.h"

namespace {

class FilesDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.SetFilePicker(std::make_unique<uitest::ScriptedPicker>(answers));
  }
  void TearDown() override { dialog.DestroyWindow(); }

  QPlainTextEdit& Editor() { return *qobject_cast<QPlainTextEdit*>(dialog.Control(1003)); }
  void Write(const QString& name, const QByteArray& bytes) {
    QFile file(dir.Path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  void Drop(QWidget& target, const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint where = target.rect().center();
    QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &drop);
    EXPECT_TRUE(drop.isAccepted());
  }

  uitest::TempWorkingDir dir;
  uitest::ManualTimerBackend timer;
  uitest::OfflineSound sound;
  uitest::Answers answers;
  COrvel_mfcDlg dialog;
};

// "ド" in code page 932, a CR LF, and a byte pair whose trail byte is a backslash.
const QByteArray kSong("T120 \x83h CDE\r\n:O3 \x95\x5C G", 21);

TEST_F(FilesDialog, OpenThenSaveGivesBackTheFilesBytes) {
  Write(QStringLiteral("in.mml"), kSong);
  answers.names = {dir.Path(QStringLiteral("in.mml")), dir.Path(QStringLiteral("out.mml"))};
  dialog.OnOpen();
  EXPECT_EQ(Editor().toPlainText(), QStringLiteral("T120 ド CDE\n:O3 表 G"));
  EXPECT_EQ(answers.discardAsked, 0) << "the start-up song was not edited";
  dialog.OnSaveAs();
  EXPECT_EQ(uitest::ReadAll(dir.Path(QStringLiteral("out.mml"))), kSong);
  EXPECT_TRUE(answers.failures.isEmpty());
  // Only the two files and nothing left of the replacement beside them.
  EXPECT_EQ(dir.Entries(), (QStringList{QStringLiteral("in.mml"), QStringLiteral("out.mml")}));
}

TEST_F(FilesDialog, SavingWritesCrLfLineEndsAndReplacesAnOldFile) {
  Write(QStringLiteral("old.mml"), QByteArray("something longer than the song"));
  Editor().setPlainText(QStringLiteral("CDE\nFGA\n"));
  answers.names = {dir.Path(QStringLiteral("old.mml"))};
  dialog.OnSaveAs();
  EXPECT_EQ(uitest::ReadAll(dir.Path(QStringLiteral("old.mml"))), QByteArray("CDE\r\nFGA\r\n"));
}

TEST_F(FilesDialog, OpeningOverAnEditedSongAsksFirst) {
  Write(QStringLiteral("a.mml"), QByteArray("ABC"));
  Editor().setPlainText(QStringLiteral("my edits"));
  answers.names = {dir.Path(QStringLiteral("a.mml"))};
  answers.discard = false;
  dialog.OnOpen();
  EXPECT_EQ(answers.discardAsked, 1);
  EXPECT_EQ(Editor().toPlainText(), QStringLiteral("my edits"));

  answers.names = {dir.Path(QStringLiteral("a.mml"))};
  answers.discard = true;
  dialog.OnOpen();
  EXPECT_EQ(answers.discardAsked, 2);
  EXPECT_EQ(Editor().toPlainText(), QStringLiteral("ABC"));

  // Freshly opened, and after a save, nothing would be lost: no question.
  answers.names = {dir.Path(QStringLiteral("a.mml"))};
  dialog.OnOpen();
  Editor().setPlainText(QStringLiteral("saved"));
  answers.names = {dir.Path(QStringLiteral("b.mml")), dir.Path(QStringLiteral("a.mml"))};
  dialog.OnSaveAs();
  dialog.OnOpen();
  EXPECT_EQ(answers.discardAsked, 2);
  EXPECT_EQ(Editor().toPlainText(), QStringLiteral("ABC"));
  // The open is one edit that the editor's undo takes back.
  Editor().undo();
  EXPECT_EQ(Editor().toPlainText(), QStringLiteral("saved"));
}

TEST_F(FilesDialog, CancelledOrFailedCommandsLeaveEverythingAsItWas) {
  Editor().setPlainText(QStringLiteral("kept"));
  answers.names = {QString(), QString()};
  dialog.OnOpen();
  dialog.OnSaveAs();
  EXPECT_EQ(Editor().toPlainText(), QStringLiteral("kept"));
  answers.discard = true;
  answers.names = {dir.Path(QStringLiteral("missing.mml")),
                   dir.Path(QStringLiteral("no/such/dir/x.mml"))};
  dialog.OnOpen();
  dialog.OnSaveAs();
  EXPECT_EQ(Editor().toPlainText(), QStringLiteral("kept"));
  EXPECT_EQ(answers.failures.size(), 2);
}

TEST_F(FilesDialog, ADroppedSongFileOpensOnTheWindowAndOnTheEditor) {
  Write(QStringLiteral("one.mml"), QByteArray("CDE"));
  Write(QStringLiteral("two.MML"), QByteArray("FGA"));
  Drop(dialog, dir.Path(QStringLiteral("one.mml")));
  EXPECT_EQ(Editor().toPlainText(), QStringLiteral("CDE"));
  Drop(*Editor().viewport(), dir.Path(QStringLiteral("two.MML")));
  EXPECT_EQ(Editor().toPlainText(), QStringLiteral("FGA"));
  EXPECT_EQ(answers.discardAsked, 0);
}

TEST_F(FilesDialog, OtherDroppedFilesAreNotOpened) {
  Write(QStringLiteral("notes.txt"), QByteArray("CDE"));
  const QString before = Editor().toPlainText();
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(dir.Path(QStringLiteral("notes.txt")))});
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&dialog, &enter);
  EXPECT_FALSE(enter.isAccepted());
  QDropEvent drop(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&dialog, &drop);
  EXPECT_EQ(Editor().toPlainText(), before);
}

// Waits for the export to end; true when it did within the time.
bool ExportEnds(COrvel_mfcDlg& dialog, bool& written, QString& error) {
  bool finished = false;
  const QMetaObject::Connection connection = QObject::connect(
      &dialog.Export(), &AudioExport::Finished, &dialog, [&](bool w, const QString& e) {
        finished = true;
        written = w;
        error = e;
      });
  const bool ended = QTest::qWaitFor([&] { return finished; }, 60000);
  QObject::disconnect(connection);
  return ended;
}

// What orvel-render writes for the song with the default voices and channel count.
QByteArray RenderedByTool(const uitest::TempWorkingDir& dir, const QByteArray& song,
                          const QString& out) {
  QFile file(dir.Path(QStringLiteral("tool-song.mml")));
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write(song);
  file.close();
  QProcess tool;
  tool.start(QStringLiteral(ORVEL_RENDER_PATH), {QStringLiteral("-o"), out, file.fileName()});
  if (!tool.waitForFinished(60000) || tool.exitCode() != 0) return {};
  return uitest::ReadAll(out);
}

TEST_F(FilesDialog, ExportWritesWhatOrvelRenderWritesForTheEditorsSong) {
  const QByteArray song("T150 L8 O4 CEG<C>GEC4 R4 :O3 C2 G2 :V50 P-30 [EG]2 C+4 :L16 CCCC R4");
  Editor().setPlainText(QString::fromLatin1(song));
  for (const char* type : {"wav", "flac"}) {
    const QString out = dir.Path(QStringLiteral("export.%1").arg(QLatin1String(type)));
    answers.names = {out};
    dialog.OnExport();
    ASSERT_TRUE(dialog.Export().Running());
    bool written = false;
    QString error;
    ASSERT_TRUE(ExportEnds(dialog, written, error)) << type;
    EXPECT_TRUE(written) << error.toStdString();
    const QByteArray exported = uitest::ReadAll(out);
    const QByteArray rendered =
        RenderedByTool(dir, song, dir.Path(QStringLiteral("tool.%1").arg(QLatin1String(type))));
    ASSERT_FALSE(rendered.isEmpty()) << type;
    EXPECT_GT(exported.size(), 10000) << type;
    EXPECT_TRUE(exported == rendered)
        << type << ": " << exported.size() << " vs " << rendered.size() << " bytes";
    EXPECT_EQ(dialog.ExportProgress(), nullptr);
  }
}

TEST_F(FilesDialog, ACancelledExportLeavesNoFile) {
  // Two hundred whole notes at the slowest tempo, 288000 calls, rendered in a few seconds; the
  // cancel comes at once, while the file is being written.
  Editor().setPlainText(QStringLiteral("T10 L1 [C]200"));
  const QStringList before = dir.Entries();
  answers.names = {dir.Path(QStringLiteral("long.wav"))};
  dialog.OnExport();
  ASSERT_NE(dialog.ExportProgress(), nullptr);
  auto* cancel = dialog.ExportProgress()->findChild<QPushButton*>();
  ASSERT_NE(cancel, nullptr);
  cancel->click();
  bool written = true;
  QString error;
  ASSERT_TRUE(ExportEnds(dialog, written, error));
  EXPECT_FALSE(written);
  EXPECT_LT(dialog.Export().CallsDone(), 288000);
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  EXPECT_TRUE(answers.failures.isEmpty());
  EXPECT_EQ(dir.Entries(), before) << "no file and no temporary beside it";
}

TEST_F(FilesDialog, AnExportThatCannotWriteSaysWhyAndLeavesNothing) {
  Editor().setPlainText(QStringLiteral("CDE"));
  answers.names = {dir.Path(QStringLiteral("no/such/song.wav"))};
  dialog.OnExport();
  bool written = true;
  QString error;
  ASSERT_TRUE(ExportEnds(dialog, written, error));
  EXPECT_FALSE(written);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(answers.failures.size(), 1);
  EXPECT_FALSE(QFile::exists(dir.Path(QStringLiteral("no"))));
}

}  // namespace
