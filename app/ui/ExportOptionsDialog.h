#pragma once
// The export's options, asked before its file name: whether the mute and solo state is heard, and
// how an endless song ends (its loops' passes or a length in seconds, then a fade). A dialog of
// its own rather than widgets added to the file dialog, so that the desktop's own file dialog
// stays in use. What the fields mean and accept is the core's (ExportChoice); this only shows it.
#include <QDialog>

#include "app/core/ExportChoice.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class ExportOptionsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ExportOptionsDialog(const ExportChoice& shown, QWidget* parent = nullptr);

  // What the fields say; only called once OK was pressed, which needs them accepted.
  ExportChoice Choice() const;

  QCheckBox& ApplyMuteBox() const { return *m_applyMute; }
  QRadioButton& ByLoopsButton() const { return *m_byLoops; }
  QRadioButton& BySecondsButton() const { return *m_bySeconds; }
  QLineEdit& LoopsEdit() const { return *m_loops; }
  QLineEdit& SecondsEdit() const { return *m_seconds; }
  QLineEdit& FadeEdit() const { return *m_fade; }
  QPushButton& OkButton() const { return *m_ok; }
  QPushButton& CancelButton() const { return *m_cancel; }

 private:
  ExportFields Fields() const;
  // The field not in use is off, and OK only takes fields the core accepts.
  void Refresh();

  QCheckBox* m_applyMute = nullptr;
  QRadioButton* m_byLoops = nullptr;
  QRadioButton* m_bySeconds = nullptr;
  QLineEdit* m_loops = nullptr;
  QLineEdit* m_seconds = nullptr;
  QLineEdit* m_fade = nullptr;
  QPushButton* m_ok = nullptr;
  QPushButton* m_cancel = nullptr;
};
