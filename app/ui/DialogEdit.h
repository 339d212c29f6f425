#pragma once
// A multi-line edit control. Without "want return" it leaves Enter to the dialog, so Enter
// presses the default button as it does in a Windows dialog.
#include <QPlainTextEdit>

class DialogEdit : public QPlainTextEdit {
 public:
  DialogEdit(bool wantReturn, QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool m_wantReturn;
};
