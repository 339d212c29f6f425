#include "app/ui/DiagnosticsList.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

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
  for (const ConversionNote& note : m_report) {
    auto* entry = new QListWidgetItem(
        QStringLiteral("%1:%2:%3  %4")
            .arg(m_reportSource)
            .arg(note.line)
            .arg(note.column)
            .arg(ControlTextFromBytes(ConversionMessage(note, MessageLanguage::Japanese))),
        this);
    entry->setData(kPositionRole, -1);
  }
  const QTextDocument* document = m_editor.document();
  for (const SongDiagnosticsView::Mark& mark : m_diagnostics.Marks()) {
    const QTextBlock block = document->findBlock(mark.from);
    const int line = block.blockNumber() + 1;
    const int column = mark.from - block.position() + 1;
    auto* entry = new QListWidgetItem(
        QStringLiteral("%1:%2  %3").arg(line).arg(column).arg(mark.message), this);
    entry->setData(kPositionRole, mark.from);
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
