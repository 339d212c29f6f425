#include "app/ui/SongFilePicker.h"

#include <QFileDialog>
#include <QMessageBox>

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

std::optional<QString> DialogSongFilePicker::ExportName(QWidget* parent) {
  return Chosen(QFileDialog::getSaveFileName(parent, ControlTextFromBytes(res::kExportCommand),
                                             QString(),
                                             ControlTextFromBytes(res::kAudioFileFilter)));
}

bool DialogSongFilePicker::DiscardChanges(QWidget* parent) {
  return QMessageBox::question(
             parent, Caption(parent), ControlTextFromBytes(res::kDiscardChangesText),
             QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void DialogSongFilePicker::Failed(QWidget* parent, const QString& message) {
  QMessageBox::warning(parent, Caption(parent), message);
}
