#include "app/ui/SongFilePicker.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "app/ui/ExportOptionsDialog.h"
#include "app/ui/TextExchange.h"
#include "res/DialogTemplates.h"
#include "res/StringTable.h"

namespace {

std::optional<QString> Chosen(const QString& name) {
  if (name.isEmpty()) return std::nullopt;
  return name;
}

}  // namespace

QString MessageBoxCaption() {
  return ControlTextFromBytes(std::string_view(res::kMainDialog.caption));
}

std::optional<QString> DialogSongFilePicker::OpenName(QWidget* parent) {
  return Chosen(QFileDialog::getOpenFileName(parent, ControlTextFromBytes(res::kOpenCommand),
                                             QString(),
                                             ControlTextFromBytes(res::kSongFileFilter)));
}

std::optional<PickedSaveName> DialogSongFilePicker::SaveName(QWidget* parent) {
  const QString filters = ControlTextFromBytes(res::kSongFileFilter);
  const QString songFilter = filters.section(QStringLiteral(";;"), 0, 0);
  QString selected = songFilter;
  const QString name = QFileDialog::getSaveFileName(
      parent, ControlTextFromBytes(res::kSaveAsCommand), QString(), filters, &selected);
  if (name.isEmpty()) return std::nullopt;
  return PickedSaveName{name, selected == songFilter};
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
             parent, MessageBoxCaption(), ControlTextFromBytes(res::kDiscardChangesText),
             QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

bool DialogSongFilePicker::DiscardChangesForNew(QWidget* parent) {
  return QMessageBox::question(
             parent, MessageBoxCaption(), ControlTextFromBytes(res::kDiscardForNewText),
             QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

SaveChangesAnswer DialogSongFilePicker::AskSaveChanges(QWidget* parent, const QString& fileName) {
  QMessageBox box(QMessageBox::Question, MessageBoxCaption(),
                  ControlTextFromBytes(res::kSaveChangesText).arg(fileName), QMessageBox::NoButton,
                  parent);
  QPushButton* save =
      box.addButton(ControlTextFromBytes(res::kSaveButton), QMessageBox::AcceptRole);
  QPushButton* dontSave =
      box.addButton(ControlTextFromBytes(res::kDontSaveButton), QMessageBox::DestructiveRole);
  QPushButton* cancel =
      box.addButton(ControlTextFromBytes(res::kCancelButton), QMessageBox::RejectRole);
  save->setObjectName(QStringLiteral("save"));
  dontSave->setObjectName(QStringLiteral("dontSave"));
  cancel->setObjectName(QStringLiteral("cancel"));
  box.setDefaultButton(save);
  box.setEscapeButton(cancel);
  box.exec();
  if (box.clickedButton() == save) return SaveChangesAnswer::Save;
  if (box.clickedButton() == dontSave) return SaveChangesAnswer::DontSave;
  return SaveChangesAnswer::Cancel;
}

void DialogSongFilePicker::Failed(QWidget* parent, const QString& message) {
  QMessageBox::warning(parent, MessageBoxCaption(), message);
}
