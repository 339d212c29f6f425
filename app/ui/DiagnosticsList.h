#pragma once
// The song checker's findings as a list below the editor, one a line with its place; a double
// click puts the editor's cursor there. Filled from the checker's view each time it has checked.
#include <QListWidget>
#include <QString>

#include "convert/ConversionNote.h"

class QPlainTextEdit;
class SongDiagnosticsView;

class DiagnosticsList : public QListWidget {
 public:
  DiagnosticsList(QWidget& parent, QPlainTextEdit& editor, SongDiagnosticsView& diagnostics);

  // Where each entry sends the cursor: a document position; -1 for a conversion note, whose
  // place is in the file converted, not in the editor.
  int PositionOf(int row) const;
  // What converting source on opening could not carry over, listed first with the source's
  // places until another file is opened; nothing when report is empty.
  void ShowConversionReport(const QString& source, const ConversionReport& report);

 private:
  void Refill();
  void GoTo(QListWidgetItem* item);

  QString m_reportSource;
  ConversionReport m_report;
  QPlainTextEdit& m_editor;
  SongDiagnosticsView& m_diagnostics;
};
