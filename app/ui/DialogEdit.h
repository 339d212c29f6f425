#pragma once
// A multi-line edit control. Without "want return" it leaves Enter to the dialog, so Enter
// presses the default button as it does in a Windows dialog.
#include <QPlainTextEdit>
#include <QTextBlock>

class DialogEdit : public QPlainTextEdit {
 public:
  DialogEdit(bool wantReturn, QWidget* parent);

  // For a margin drawn beside the text (the line numbers): room on the left, and where the
  // visible lines stand in the viewport.
  void SetLeftMargin(int width) { setViewportMargins(width, 0, 0, 0); }
  QTextBlock FirstVisibleBlock() const { return firstVisibleBlock(); }
  QRectF BlockRect(const QTextBlock& block) const {
    return blockBoundingGeometry(block).translated(contentOffset());
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool m_wantReturn;
};
