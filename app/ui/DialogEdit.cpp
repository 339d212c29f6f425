#include "app/ui/DialogEdit.h"

#include <QKeyEvent>

DialogEdit::DialogEdit(bool wantReturn, QWidget* parent)
    : QPlainTextEdit(parent), m_wantReturn(wantReturn) {}

void DialogEdit::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && !m_wantReturn) {
    event->ignore();  // up to the dialog, which presses its default button
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}
