#include "app/ui/SongFilePicker.h"

#include <QFileDialog>
#include <QMessageBox>

#include "app/ui/ExportOptionsDialog.h"
#include "app/ui/TextExchange.h"
#include "res/StringTable.h"

namespace {

QString Caption(QWidget* parent) { return parent != nullptr ? parent->windowTitle() : QString(); }

std::optional<QString> Chosen(const QString& name) {
  if (name.isEmpty()) return std::nullopt;
  return name;
}

}  // namespace

std::optional<QString> DialogSongFilePicker::OpenName(QWidget* parent) {
  return Chosen(QFileDialog::getOpenFileName(parent, ControlTextFromBytes(res::kOpenCommand),
                                             QString(),
                                             ControlTextFromBytes(res::kSongFileFilter)));
}

std::optional<QString> DialogSongFilePicker::SaveName(QWidget* parent) {
  return Chosen(QFileDialog::getSaveFileName(parent, ControlTextFromBytes(res::kSaveAsCommand),
                                             QString(),
                                             ControlTextFromBytes(res::kSongFileFilter)));
}

std::optional<ExportChoice> DialogSongFilePicker::ExportOptions(QWidget* parent,
                                                                const ExportChoice& last) {
  ExportOptionsDialog dialog(last, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Choice();
}

std::optional<ExportTarget> DialogSongFilePicker::ExportName(QWidget* parent) {
  const QString filters = ControlTextFromBytes(res::kAudioFileFilters);
  QString chosenFilter;
  const QString name = QFileDialog::getSaveFileName(
      parent, ControlTextFromBytes(res::kExportCommand), QString(), filters, &chosenFilter);
  if (name.isEmpty()) return std::nullopt;
  return ExportTarget{name,
                      static_cast<int>(filters.split(QStringLiteral(";;")).indexOf(chosenFilter))};
}

bool DialogSongFilePicker::DiscardChanges(QWidget* parent) {
  return QMessageBox::question(
             parent, Caption(parent), ControlTextFromBytes(res::kDiscardChangesText),
             QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void DialogSongFilePicker::Failed(QWidget* parent, const QString& message) {
  QMessageBox::warning(parent, Caption(parent), message);
}
