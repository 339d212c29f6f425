#include "app/ui/ChangedSongBox.h"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>

#include "app/ui/MessageBoxButtons.h"
#include "app/ui/TextExchange.h"
#include "platform/files/Win32File.h"
#include "res/StringTable.h"

DialogCore::ChangedSongAnswer AskChangedSongBox(QWidget* parent) {
  const std::string name = NativePath(res::LoadResourceString(res::IDS_SONG_FILE).data());
  const QString path =
      QDir::cleanPath(QDir::current().absoluteFilePath(ControlTextFromBytes(name)));
  QMessageBox box(QMessageBox::Warning, ControlTextFromBytes(res::kSongChangedCaption),
                  ControlTextFromBytes(res::kSongChangedText).arg(path), QMessageBox::NoButton,
                  parent);
  box.setInformativeText(ControlTextFromBytes(res::kSongChangedAdvice));
  QPushButton* overwrite =
      AddNamedButton(box, res::kSongChangedOverwrite, QMessageBox::AcceptRole, "overwrite");
  QPushButton* dontSave =
      AddNamedButton(box, res::kSongChangedDontSave, QMessageBox::DestructiveRole, "dontSave");
  QPushButton* goBack =
      AddNamedButton(box, res::kSaveFailureGoBack, QMessageBox::RejectRole, "goBack");
  box.setDefaultButton(goBack);
  box.setEscapeButton(goBack);
  box.exec();
  using Answer = DialogCore::ChangedSongAnswer;
  return box.clickedButton() == overwrite  ? Answer::overwrite
         : box.clickedButton() == dontSave ? Answer::leaveTheirs
                                           : Answer::goBack;
}
