#include "app/ui/ChangedSongBox.h"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>

#include "app/core/DialogCore.h"
#include "app/ui/MessageBoxButtons.h"
#include "app/ui/TextExchange.h"
#include "platform/files/Win32File.h"
#include "res/StringTable.h"

bool AskBeforeReplacingChangedSong(QWidget* parent, DialogCore& core) {
  if (!core.SongFileChangedOnDisk()) return true;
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
  const Answer answer = box.clickedButton() == overwrite  ? Answer::overwrite
                        : box.clickedButton() == dontSave ? Answer::leaveTheirs
                                                          : Answer::goBack;
  return core.AnswerChangedSongFile(answer);
}
