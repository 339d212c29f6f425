#include "app/ui/ConvertOnOpenBox.h"

#include <QMessageBox>
#include <QPushButton>

#include "app/ui/MessageBoxButtons.h"
#include "app/ui/TextExchange.h"
#include "res/StringTable.h"

namespace {

QString ShownName(Dialect dialect) {
  if (dialect == Dialect::Chip) return ControlTextFromBytes(res::kChipDialectName);
  return QString::fromLatin1(DialectName(dialect));
}

}  // namespace

OpenAnswer AskConvertOnOpen(QWidget* parent, Dialect dialect) {
  // One role for all three keeps them in the order they are added, whatever the platform's
  // button order.
  QMessageBox box(QMessageBox::Question, QString(),
                  ControlTextFromBytes(res::kConvertOnOpenText).arg(ShownName(dialect)),
                  QMessageBox::NoButton, parent);
  box.setObjectName(QStringLiteral("convertOnOpen"));
  QPushButton* convert =
      AddNamedButton(box, res::kConvertOnOpenConvert, QMessageBox::ActionRole, "convert");
  QPushButton* asIs = AddNamedButton(box, res::kConvertOnOpenAsIs, QMessageBox::ActionRole, "asIs");
  QPushButton* cancel = AddNamedButton(box, res::kCancelButton, QMessageBox::ActionRole, "cancel");
  box.setDefaultButton(convert);
  box.setEscapeButton(cancel);
  box.exec();
  if (box.clickedButton() == convert) return OpenAnswer::Convert;
  if (box.clickedButton() == asIs) return OpenAnswer::AsIs;
  return OpenAnswer::Cancel;
}
