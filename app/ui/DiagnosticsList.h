#pragma once
// The song checker's findings as a list below the editor, one a line with its place; a double
// click puts the editor's cursor there. Filled from the checker's view each time it has checked.
#include <QListWidget>

class QPlainTextEdit;
class SongDiagnosticsView;

class DiagnosticsList : public QListWidget {
 public:
  DiagnosticsList(QWidget& parent, QPlainTextEdit& editor, SongDiagnosticsView& diagnostics);

  // Where each entry sends the cursor: a document position.
  int PositionOf(int row) const;

 private:
  void Refill();
  void GoTo(QListWidgetItem* item);

  QPlainTextEdit& m_editor;
  SongDiagnosticsView& m_diagnostics;
};
