#include "app/ui/SaveFailureBox.h"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include "app/ui/MessageBoxButtons.h"
#include "app/ui/TextExchange.h"
#include "platform/files/Win32File.h"
#include "platform/win32/LastError.h"
#include "res/StringTable.h"

namespace {

// The full path, so the user knows which folder to look in.
QString ShownPath(const std::string& file) {
  const std::string native = NativePath(file.c_str());
  return QDir::cleanPath(QDir::current().absoluteFilePath(ControlTextFromBytes(native)));
}

}  // namespace

bool AskCloseWithoutSaving(QWidget* parent, const std::vector<SaveFailure>& failures) {
  QStringList lines{ControlTextFromBytes(res::kSaveFailureLead), QString()};
  for (const SaveFailure& failure : failures) {
    const QString reason = QString::fromLocal8Bit(SystemErrorText(failure.error));
    lines << ShownPath(failure.file) + QStringLiteral(": ") +
                 (failure.notRead ? ControlTextFromBytes(res::kSongNotReadNote) +
                                        QStringLiteral(" (") + reason + QChar(')')
                                  : reason);
  }
  QMessageBox box(QMessageBox::Warning, ControlTextFromBytes(res::kSaveFailureCaption),
                  lines.join(QChar('\n')), QMessageBox::NoButton, parent);
  box.setInformativeText(ControlTextFromBytes(res::kSaveFailureAdvice));
  QPushButton* closeAnyway = AddNamedButton(box, res::kSaveFailureCloseAnyway,
                                            QMessageBox::DestructiveRole, "closeAnyway");
  QPushButton* goBack =
      AddNamedButton(box, res::kSaveFailureGoBack, QMessageBox::RejectRole, "goBack");
  box.setDefaultButton(goBack);
  box.setEscapeButton(goBack);
  box.exec();
  return box.clickedButton() == closeAnyway;
}
