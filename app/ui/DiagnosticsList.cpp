#include "app/ui/DiagnosticsList.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

#include "app/core/EditorView.h"
#include "app/ui/SongDiagnosticsView.h"
#include "app/ui/TextExchange.h"

namespace {
constexpr int kPositionRole = Qt::UserRole;
}

DiagnosticsList::DiagnosticsList(QWidget& parent, QPlainTextEdit& editor,
                                 SongDiagnosticsView& diagnostics)
    : QListWidget(&parent), m_editor(editor), m_diagnostics(diagnostics) {
  setObjectName(QStringLiteral("diagnosticsList"));
  setFocusPolicy(Qt::ClickFocus);
  hide();
  connect(&diagnostics, &SongDiagnosticsView::Checked, this, [this] { Refill(); });
  connect(this, &QListWidget::itemDoubleClicked, this, &DiagnosticsList::GoTo);
  Refill();
}

int DiagnosticsList::PositionOf(int row) const {
  const QListWidgetItem* entry = item(row);
  return entry != nullptr ? entry->data(kPositionRole).toInt() : -1;
}

void DiagnosticsList::ShowConversionReport(const QString& source, const ConversionReport& report) {
  m_reportSource = source;
  m_report = report;
  Refill();
}

void DiagnosticsList::Refill() {
  clear();
  const std::vector<SongDiagnosticsView::Mark>& marks = m_diagnostics.Marks();
  std::size_t diagnostic = 0;
  for (const FindingEntry& finding :
       FindingEntries(m_report, m_diagnostics.CheckedText(), m_diagnostics.CurrentDiagnostics())) {
    // A conversion's place is in the file converted, which the entry names.
    const QString place = finding.converted
                              ? m_reportSource + QLatin1Char(':') + QLatin1String(finding.place)
                              : QLatin1String(finding.place);
    auto* entry = new QListWidgetItem(
        place + QStringLiteral("  ") + ControlTextFromBytes(finding.message), this);
    // The editor's position of the entry's byte, as the marks have it.
    int position = -1;
    if (!finding.converted && diagnostic < marks.size()) position = marks[diagnostic++].from;
    entry->setData(kPositionRole, position);
  }
}

void DiagnosticsList::GoTo(QListWidgetItem* item) {
  if (item == nullptr || item->data(kPositionRole).toInt() < 0) return;
  QTextCursor cursor(m_editor.document());
  cursor.setPosition(
      std::min(item->data(kPositionRole).toInt(), m_editor.document()->characterCount() - 1));
  m_editor.setTextCursor(cursor);
  m_editor.ensureCursorVisible();
  m_editor.setFocus(Qt::OtherFocusReason);
}
