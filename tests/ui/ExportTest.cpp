// The window's audio export as a person uses it: the right-click menu's command, its options
// (ミュートを反映, the loops or a length, the fade), the file type chosen in the file dialog, and
// the export that fails at once: its box alone, the window answering right away. The options and
// the file name come from a stand-in picker; the options dialog itself is pressed with the mouse.
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/ui/AudioExport.h"
#include "app/ui/ExportOptionsDialog.h"
#include "app/ui/SongFilePicker.h"
#include "res/Resource.h"
#include "tests/support/FileFaults.h"
#include "tests/ui/ShownDialog.h"

namespace {

struct ExportAnswers {
  std::optional<ExportChoice> choice = ExportChoice{};  // nothing: the options are cancelled
  std::vector<ExportChoice> offered;                    // what each options dialog showed
  std::deque<ExportTarget> targets;
  QStringList failures;
  // Progress dialogs still in the window, and the modal window on top, when the box was shown.
  int progressAtFailure = 0;
  QWidget* modalAtFailure = nullptr;
};

class ExportPicker : public SongFilePicker {
 public:
  explicit ExportPicker(ExportAnswers& answers) : m_answers(answers) {}
  std::optional<QString> OpenName(QWidget*) override { return std::nullopt; }
  std::optional<PickedSaveName> SaveName(QWidget*) override { return std::nullopt; }
  std::optional<ExportChoice> ExportOptions(QWidget*, const ExportChoice& last) override {
    m_answers.offered.push_back(last);
    return m_answers.choice;
  }
  std::optional<ExportTarget> ExportName(QWidget*) override {
    if (m_answers.targets.empty()) return std::nullopt;
    const ExportTarget target = m_answers.targets.front();
    m_answers.targets.pop_front();
    return target;
  }
  bool DiscardChanges(QWidget*) override { return false; }
  SaveChangesAnswer AskSaveChanges(QWidget*, const QString&) override {
    return SaveChangesAnswer::DontSave;
  }
  void Failed(QWidget* parent, const QString& message) override {
    m_answers.failures << message;
    m_answers.progressAtFailure = static_cast<int>(parent->findChildren<QProgressDialog*>().size());
    m_answers.modalAtFailure = QApplication::activeModalWidget();
  }

 private:
  ExportAnswers& m_answers;
};

class ExportDialog : public uitest::ShownDialog {
 protected:
  void SetUp() override {
    uitest::ShownDialog::SetUp();
    dialog.SetFilePicker(std::make_unique<ExportPicker>(answers));
  }

  QPlainTextEdit& Editor() { return *qobject_cast<QPlainTextEdit*>(dialog.Control(res::IDC_SONG)); }

  // A right click on the window beside the buttons, then a click on the menu's export command.
  void ExportThroughMenu() {
    const QPoint where = dialog.Control(res::IDC_STOP)->geometry().bottomRight() + QPoint(8, 0);
    QContextMenuEvent event(QContextMenuEvent::Mouse, where, dialog.mapToGlobal(where));
    QApplication::sendEvent(&dialog, &event);
    QMenu& menu = dialog.SystemMenu();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    QAction* command = nullptr;
    for (QAction* action : menu.actions()) {
      if (action->text() == QStringLiteral("オーディオに書き出し...")) command = action;
    }
    ASSERT_NE(command, nullptr);
    QTest::mouseClick(&menu, Qt::LeftButton, Qt::NoModifier, menu.actionGeometry(command).center());
  }

  // Exports the editor's song through the menu and waits for the end; whether it was written.
  bool Export(const ExportTarget& target, QString* error = nullptr) {
    answers.targets = {target};
    bool finished = false;
    bool written = false;
    const QMetaObject::Connection connection = QObject::connect(
        &dialog.Export(), &AudioExport::Finished, &dialog, [&](bool w, const QString& e) {
          finished = true;
          written = w;
          if (error != nullptr) *error = e;
        });
    ExportThroughMenu();
    EXPECT_TRUE(dialog.Export().Running() || finished);
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 60000));
    QObject::disconnect(connection);
    // A slow export (a sanitizer build) shows its progress dialog, which had the focus; a window
    // manager gives it back to the window when that dialog goes, the offscreen platform does not.
    dialog.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    return written;
  }

  ExportAnswers answers;
};

// What orvel-render writes for the song with the default voices and channel count.
QByteArray RenderedByTool(const uitest::TempWorkingDir& dir, const QByteArray& song,
                          QStringList options) {
  QFile file(dir.Path(QStringLiteral("tool-song.mml")));
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write(song);
  file.close();
  const QString out = dir.Path(QStringLiteral("tool.wav"));
  QProcess tool;
  options << QStringLiteral("-o") << out << file.fileName();
  tool.start(QStringLiteral(ORVEL_RENDER_PATH), options);
  if (!tool.waitForFinished(60000) || tool.exitCode() != 0) return {};
  const QByteArray bytes = uitest::ReadAll(out);
  QFile::remove(out);
  return bytes;
}

int FileType(const QString& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
  if (file == nullptr) return 0;
  sf_close(file);
  return info.format & SF_FORMAT_TYPEMASK;
}

TEST_F(ExportDialog, ANameWithoutASuffixTakesTheTypeOfTheChosenFilter) {
  Editor().setPlainText(QStringLiteral("T300 CDE"));
  struct Case {
    const char* typed;
    int filter;
    const char* written;
    int type;
  } cases[] = {
      {"a", 0, "a.wav", SF_FORMAT_WAV},     {"b", 1, "b.flac", SF_FORMAT_FLAC},
      {"c", 2, "c.ogg", SF_FORMAT_OGG},     {"take.v2", 1, "take.v2.flac", SF_FORMAT_FLAC},
      {"d.WAV", 2, "d.WAV", SF_FORMAT_WAV},
  };
  for (const Case& c : cases) {
    QString error;
    EXPECT_TRUE(Export({dir.Path(QString::fromLatin1(c.typed)), c.filter}, &error))
        << c.typed << ": " << error.toStdString();
    EXPECT_EQ(FileType(dir.Path(QString::fromLatin1(c.written))), c.type) << c.written;
  }
  EXPECT_FALSE(QFile::exists(dir.Path(QStringLiteral("a")))) << "nothing under the typed name";
  EXPECT_TRUE(answers.failures.isEmpty());
}

// The progress dialog, shown 300 ms after an export starts, once came up over the failure box
// of an export that had already failed, window-modal, and blocked the box and the window.
TEST_F(ExportDialog, AFailedExportShowsItsBoxAloneAndTheWindowAnswersAtOnce) {
  Editor().setPlainText(QStringLiteral("T300 L8 CDEFGAB>C"));
  // A link named x.wav into a folder that does not exist.
  const QString link = dir.Path(QStringLiteral("x.wav"));
  ASSERT_TRUE(QFile::link(dir.Path(QStringLiteral("gone/x.wav")), link));
  struct Case {
    QString path;
    QString reason;
  };
  std::vector<Case> cases = {{link, QStringLiteral("フォルダーがありません。")}};
  const QString locked = dir.Path(QStringLiteral("locked"));
  ASSERT_TRUE(QDir().mkdir(locked));
  QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  // Permission bits do not stop root.
  if (::access(QFile::encodeName(locked).constData(), W_OK) != 0)
    cases.push_back(
        {locked + QStringLiteral("/y.wav"), QStringLiteral("書き込みが許可されていません。")});

  // A disk too small for the file.
  SmallDisk disk("64k");
  if (disk.Mounted()) {
    cases.push_back({QString::fromStdString(disk.File("z.wav")),
                     QStringLiteral("ディスクの空きが足りません。")});
  }

  for (const Case& c : cases) {
    answers.failures.clear();
    QString error;
    EXPECT_FALSE(Export({c.path, 0}, &error)) << c.path.toStdString();
    ASSERT_EQ(answers.failures.size(), 1) << c.path.toStdString();
    EXPECT_EQ(answers.failures[0],
              QStringLiteral("書き出せませんでした: %1\n%2").arg(c.path, c.reason));
    EXPECT_EQ(answers.progressAtFailure, 0) << "nothing else comes up with the box";
    EXPECT_EQ(answers.modalAtFailure, nullptr);
    EXPECT_EQ(dialog.ExportProgress(), nullptr);
    EXPECT_FALSE(dialog.Export().Running());
    // Nothing is left to come up later: the window takes a click on Play at once.
    EXPECT_TRUE(dialog.findChildren<QProgressDialog*>().isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    Press(res::IDC_PLAY);
    EXPECT_TRUE(dialog.Core().Sequencer().m_playing.load());
    Press(res::IDC_STOP);
  }
  EXPECT_FALSE(QFile::exists(dir.Path(QStringLiteral("gone"))));
  if (disk.Mounted()) {
    EXPECT_TRUE(std::filesystem::is_empty(disk.Path())) << "no temporary left";
  }
  EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link stays as it was";
  QFile::setPermissions(locked,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // Escape closes the window as ever.
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ExportDialog, MuteAndSoloReachTheFileOnlyWhenTheBoxIsTicked) {
  const QByteArray song("T300 L8 CDEC :O4 L8 GABG :O3 L4 CE");
  Editor().setPlainText(QString::fromLatin1(song));
  // Ctrl+2 mutes the second channel.
  QTest::keyClick(dialog.windowHandle(), Qt::Key_2, Qt::ControlModifier);
  ASSERT_TRUE(dialog.Core().Muted(1));
  const QString out = dir.Path(QStringLiteral("mute.wav"));

  answers.choice = ExportChoice{};
  ASSERT_TRUE(Export({out, 0}));
  EXPECT_EQ(uitest::ReadAll(out), RenderedByTool(dir, song, {})) << "every channel heard";

  answers.choice->applyMute = true;
  ASSERT_TRUE(Export({out, 0}));
  const QByteArray withoutSecond = RenderedByTool(dir, "T300 L8 CDEC ::O3 L4 CE", {});
  ASSERT_FALSE(withoutSecond.isEmpty());
  EXPECT_EQ(uitest::ReadAll(out), withoutSecond) << "the muted channel left out";

  // Solo (Ctrl+Shift+1): only the soloed channel.
  QTest::keyClick(dialog.windowHandle(), Qt::Key_2, Qt::ControlModifier);
  QTest::keyClick(dialog.windowHandle(), Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_FALSE(dialog.Core().Muted(1));
  ASSERT_TRUE(dialog.Core().Soloed(0));
  ASSERT_TRUE(Export({out, 0}));
  EXPECT_EQ(uitest::ReadAll(out), RenderedByTool(dir, "T300 L8 CDEC", {}));
}

TEST_F(ExportDialog, TheLengthChosenReachesTheFileAndIsOfferedAgain) {
  const QByteArray song("T300 [C]0");
  Editor().setPlainText(QString::fromLatin1(song));
  const QString out = dir.Path(QStringLiteral("loop.wav"));
  struct Case {
    ExportChoice choice;
    QStringList options;  // orvel-render's for the same
  } cases[] = {
      {ExportChoice{}, {}},
      {ExportChoice{false, false, 3, 0.5, 180.0}, {"--loops", "3", "--fade", "0.5"}},
      {ExportChoice{false, true, 2, 0.25, 1.5}, {"--seconds", "1.5", "--fade", "0.25"}},
  };
  for (const Case& c : cases) {
    answers.choice = c.choice;
    ASSERT_TRUE(Export({out, 0}));
    const QByteArray expected = RenderedByTool(dir, song, c.options);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_TRUE(uitest::ReadAll(out) == expected) << c.options.join(' ').toStdString();
  }
  // Each options dialog showed the choice made the time before.
  ASSERT_EQ(answers.offered.size(), 3u);
  EXPECT_EQ(answers.offered[1].fadeSeconds, 5.0);
  EXPECT_EQ(answers.offered[2].loops, 3);
  EXPECT_EQ(answers.offered[2].fadeSeconds, 0.5);

  // Cancelling the options asks for no file and exports nothing.
  answers.choice.reset();
  answers.targets = {{dir.Path(QStringLiteral("never.wav")), 0}};
  ExportThroughMenu();
  EXPECT_FALSE(dialog.Export().Running());
  EXPECT_EQ(answers.targets.size(), 1u);
}

// The options dialog pressed as a person does: the length in seconds chosen, typed, the mute box
// ticked, OK only while the fields are good.
TEST(ExportOptions, ChosenWithTheMouseAndKeys) {
  ExportChoice shown;
  shown.loops = 4;
  ExportOptionsDialog options(shown);
  options.show();
  options.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&options));
  EXPECT_EQ(options.LoopsEdit().text(), QStringLiteral("4"));
  EXPECT_EQ(options.FadeEdit().text(), QStringLiteral("5"));
  EXPECT_TRUE(options.ByLoopsButton().isChecked());
  EXPECT_FALSE(options.SecondsEdit().isEnabled());

  ASSERT_TRUE(uitest::ClickThroughWindow(options.BySecondsButton()));
  EXPECT_TRUE(options.BySecondsButton().isChecked());
  EXPECT_TRUE(options.SecondsEdit().isEnabled());
  EXPECT_FALSE(options.LoopsEdit().isEnabled());
  ASSERT_TRUE(uitest::ClickThroughWindow(options.SecondsEdit()));
  QTest::keyClick(&options.SecondsEdit(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(&options.SecondsEdit(), QStringLiteral("0"));
  EXPECT_FALSE(options.OkButton().isEnabled()) << "a length of 0 is no length";
  QTest::keyClicks(&options.SecondsEdit(), QStringLiteral(".5x"));
  EXPECT_FALSE(options.OkButton().isEnabled());
  QTest::keyClick(&options.SecondsEdit(), Qt::Key_Backspace);
  EXPECT_TRUE(options.OkButton().isEnabled());
  ASSERT_TRUE(uitest::ClickThroughWindow(options.ApplyMuteBox()));
  EXPECT_TRUE(options.ApplyMuteBox().isChecked());
  ASSERT_TRUE(uitest::ClickThroughWindow(options.OkButton()));
  EXPECT_EQ(options.result(), QDialog::Accepted);
  const ExportChoice choice = options.Choice();
  EXPECT_TRUE(choice.applyMute);
  EXPECT_TRUE(choice.bySeconds);
  EXPECT_EQ(choice.seconds, 0.5);
  EXPECT_EQ(choice.loops, 4);
  EXPECT_EQ(choice.fadeSeconds, 5.0);
}

TEST(ExportOptions, TheWindowsWordsAndEscapeCancels) {
  ExportOptionsDialog options(ExportChoice{});
  options.show();
  options.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&options));
  EXPECT_EQ(options.windowTitle(), QStringLiteral("書き出しの設定"));
  EXPECT_EQ(options.ApplyMuteBox().text(), QStringLiteral("ミュートを反映"));
  EXPECT_EQ(options.ByLoopsButton().text(), QStringLiteral("無限ループの回数"));
  EXPECT_EQ(options.BySecondsButton().text(), QStringLiteral("長さ (秒)"));
  EXPECT_EQ(options.CancelButton().text(), QStringLiteral("キャンセル"));
  QTest::keyClick(&options, Qt::Key_Escape);
  EXPECT_EQ(options.result(), QDialog::Rejected);
  EXPECT_FALSE(options.isVisible());
}

}  // namespace

// Runs act on the modal dialog of type T once it is up (looked for every 10 ms); one still up
// after 20 s is rejected, so that a test that went wrong ends instead of waiting for a person.
template <class T>
void WhenModalIsUp(std::function<void(T*)> act) {
  auto* poll = new QTimer;
  auto tries = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, [poll, tries, act] {
    QWidget* modal = QApplication::activeModalWidget();
    auto* dialog = qobject_cast<T*>(modal);
    if (dialog != nullptr && dialog->isVisible() && dialog->windowHandle() != nullptr &&
        dialog->windowHandle()->isExposed() && dialog->isActiveWindow()) {
      poll->stop();
      poll->deleteLater();
      act(dialog);
      return;
    }
    if (++*tries > 2000) {
      poll->stop();
      poll->deleteLater();
      if (auto* stuck = qobject_cast<QDialog*>(modal)) stuck->reject();
    }
  });
  poll->start(10);
}

// The window's own picker: Qt's file dialog, the name typed and the type chosen in its filter
// list with the keyboard, as a person does; the name comes back as typed, with the type's index.
TEST(DialogPicker, TheFileDialogsChosenTypeComesBackWithTheName) {
  uitest::TempWorkingDir dir;
  QWidget parent;
  DialogSongFilePicker picker;
  bool driven = false;
  WhenModalIsUp<QFileDialog>([&](QFileDialog* files) {
    auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* types = files->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->count(), 3);
    EXPECT_EQ(types->itemText(1), QStringLiteral("FLAC ファイル (*.flac)"));
    types->setFocus();
    QTest::keyClick(types, Qt::Key_Down);
    EXPECT_EQ(types->currentIndex(), 1);
    name->setFocus();
    QTest::keyClicks(name, dir.Path(QStringLiteral("song")));
    EXPECT_EQ(name->text(), dir.Path(QStringLiteral("song")));
    auto* buttons = files->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(buttons, nullptr);
    QPushButton* save = buttons->button(QDialogButtonBox::Save);
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(uitest::ClickThroughWindow(*save));
    driven = true;
    if (files->isVisible()) files->reject();  // the name was not taken: end the test's wait
  });
  const std::optional<ExportTarget> target = picker.ExportName(&parent);
  EXPECT_TRUE(driven);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->path, dir.Path(QStringLiteral("song")));
  EXPECT_EQ(target->filter, 1);
  EXPECT_EQ(ExportPath(QFile::encodeName(target->path).toStdString(), target->filter),
            QFile::encodeName(dir.Path(QStringLiteral("song.flac"))).toStdString());
}

// The window's own picker shows the options dialog with the choice made before, and OK gives
// what it shows.
TEST(DialogPicker, TheOptionsDialogStartsFromTheLastChoice) {
  QWidget parent;
  DialogSongFilePicker picker;
  ExportChoice last;
  last.applyMute = true;
  last.fadeSeconds = 1.5;
  WhenModalIsUp<ExportOptionsDialog>([&](ExportOptionsDialog* options) {
    EXPECT_TRUE(options->ApplyMuteBox().isChecked());
    EXPECT_EQ(options->FadeEdit().text(), QStringLiteral("1.5"));
    QTest::keyClick(&options->FadeEdit(), Qt::Key_Return);  // the default button: OK
    if (options->isVisible()) options->reject();
  });
  const std::optional<ExportChoice> choice = picker.ExportOptions(&parent, last);
  ASSERT_TRUE(choice);
  EXPECT_TRUE(choice->applyMute);
  EXPECT_EQ(choice->fadeSeconds, 1.5);
}
