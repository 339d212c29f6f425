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
  // Ctrl+Y redoes as on Windows, whatever the desktop's own key scheme binds redo to (a plain
  // X11 session binds only Ctrl+Shift+Z).
  if (event->key() == Qt::Key_Y && event->modifiers() == Qt::ControlModifier && !isReadOnly()) {
    redo();
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}
