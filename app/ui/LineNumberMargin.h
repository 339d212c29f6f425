#pragma once
// The song editor's line numbers, in a margin on its left that is as wide as the largest number
// needs. Hidden, it gives the editor its whole width back.
#include <QWidget>

class DialogEdit;

class LineNumberMargin : public QWidget {
 public:
  explicit LineNumberMargin(DialogEdit& editor);

  void SetShown(bool shown);
  bool Shown() const { return m_shown; }
  int MarginWidth() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Fit();

  DialogEdit& m_editor;
  bool m_shown = false;
};
