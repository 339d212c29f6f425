// A window that exports until it is ended: the real dialog (offscreen, offline sound) exporting a
// ten-hour render into the folder given, for the test that ends it with a signal mid-export.
#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>

#include <cstdio>
#include <memory>

#include "app/ui/Orvel_mfcDlg.h"
#include "app/ui/SongFilePicker.h"
#include "res/Resource.h"
#include "tests/ui/UiTestSupport.h"

namespace {

class LongExportPicker : public SongFilePicker {
 public:
  explicit LongExportPicker(QString out) : m_out(std::move(out)) {}
  std::optional<QString> OpenName(QWidget*) override { return std::nullopt; }
  std::optional<PickedSaveName> SaveName(QWidget*) override { return std::nullopt; }
  std::optional<ExportChoice> ExportOptions(QWidget*, const ExportChoice&) override {
    ExportChoice choice;
    choice.bySeconds = true;
    choice.seconds = 36000.0;
    return choice;
  }
  std::optional<ExportTarget> ExportName(QWidget*) override { return ExportTarget{m_out, 0}; }
  bool DiscardChanges(QWidget*) override { return false; }
  SaveChangesAnswer AskSaveChanges(QWidget*, const QString&) override {
    return SaveChangesAnswer::DontSave;
  }
  void Failed(QWidget*, const QString& message) override {
    std::fprintf(stderr, "export failed: %s\n", message.toLocal8Bit().constData());
  }

 private:
  QString m_out;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QDir::setCurrent(folder);
  uitest::ManualTimerBackend timer;
  uitest::OfflineSound sound;
  COrvel_mfcDlg dialog;
  if (!dialog.OnInitDialog()) return 1;
  dialog.SetFilePicker(std::make_unique<LongExportPicker>(folder + QStringLiteral("/x.wav")));
  qobject_cast<QPlainTextEdit*>(dialog.Control(res::IDC_SONG))
      ->setPlainText(QStringLiteral("T300 L8 [CDEFGAB>C<]0"));
  dialog.OnExport();
  return application.exec();
}
