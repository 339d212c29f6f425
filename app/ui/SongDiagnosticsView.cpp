#include "app/ui/SongDiagnosticsView.h"

#include <QHelpEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QToolTip>

#include "app/ui/EditorSelections.h"
#include "app/ui/TextExchange.h"

SongDiagnosticsView::SongDiagnosticsView(QPlainTextEdit& editor, EditorSelections& selections,
                                         std::function<int32_t()> channelCount)
    : QObject(&editor),
      m_editor(editor),
      m_viewport(editor.viewport()),
      m_selections(selections),
      m_channelCount(std::move(channelCount)) {
  m_quiet.setSingleShot(true);
  m_quiet.setInterval(kQuietMs);
  connect(&m_quiet, &QTimer::timeout, this, &SongDiagnosticsView::CheckNow);
  connect(&m_editor, &QPlainTextEdit::textChanged, &m_quiet, qOverload<>(&QTimer::start));
  m_viewport->installEventFilter(this);
  m_worker = std::thread([this] { Run(); });
}

SongDiagnosticsView::~SongDiagnosticsView() {
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_quit = true;
  }
  m_wake.notify_one();
  m_worker.join();
}

void SongDiagnosticsView::CheckNow() {
  m_quiet.stop();
  Job job{++m_generation, BytesFromControlText(m_editor.toPlainText()).str(), m_channelCount()};
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_job = std::move(job);  // a text not yet checked is overtaken by the newer one
  }
  m_wake.notify_one();
}

void SongDiagnosticsView::Run() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_wake.wait(lock, [this] { return m_quit || m_job.has_value(); });
      if (m_quit) return;
      job = std::move(*m_job);
      m_job.reset();
    }
    std::vector<SongDiagnostic> diagnostics = CheckSong(job.bytes, job.channels);
    QMetaObject::invokeMethod(
        this,
        [this, generation = job.generation, bytes = std::move(job.bytes),
         diagnostics = std::move(diagnostics)] { Apply(generation, bytes, diagnostics); },
        Qt::QueuedConnection);
  }
}

void SongDiagnosticsView::Apply(uint64_t generation, const std::string& bytes,
                                const std::vector<SongDiagnostic>& diagnostics) {
  if (generation != m_generation) return;  // the text has changed again since
  const std::vector<int> positions = DocumentPositionsOfBytes(bytes);
  m_marks.clear();
  QList<QTextEdit::ExtraSelection> selections;
  for (const SongDiagnostic& d : diagnostics) {
    Mark mark;
    mark.from = positions[static_cast<std::size_t>(d.begin)];
    mark.to = std::max(positions[static_cast<std::size_t>(d.end)], mark.from + 1);
    mark.warning = d.severity == SongDiagnostic::Severity::Warning;
    mark.message = QString::fromStdString(d.message);
    QTextEdit::ExtraSelection selection;
    selection.cursor = QTextCursor(m_editor.document());
    selection.cursor.setPosition(mark.from);
    selection.cursor.setPosition(mark.to, QTextCursor::KeepAnchor);
    selection.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    selection.format.setUnderlineColor(mark.warning ? QColor(0xD0, 0x20, 0x20)
                                                    : QColor(0x20, 0x60, 0xD0));
    selections.append(selection);
    m_marks.push_back(std::move(mark));
  }
  m_warnings = CountWarnings(diagnostics);
  m_selections.Set(EditorSelections::kDiagnostics, std::move(selections));
  emit Checked(m_warnings);
}

QString SongDiagnosticsView::ToolTipAt(int position) const {
  QStringList messages;
  for (const Mark& mark : m_marks) {
    if (position >= mark.from && position < mark.to) messages << mark.message;
  }
  return messages.join(QChar('\n'));
}

bool SongDiagnosticsView::eventFilter(QObject* watched, QEvent* event) {
  // The viewport is compared as it was when the filter went in: while the editor is being
  // destroyed, its viewport still sends events here, and the editor can no longer be asked.
  if (event->type() == QEvent::ToolTip && watched == m_viewport) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const QTextCursor cursor = m_editor.cursorForPosition(help->pos());
    // The character under the pointer, not the gap the cursor would go to.
    const QRect rect = m_editor.cursorRect(cursor);
    const int position = help->pos().x() < rect.x() ? cursor.position() - 1 : cursor.position();
    const QString text = ToolTipAt(position);
    if (text.isEmpty()) {
      QToolTip::hideText();
      event->ignore();
    } else {
      QToolTip::showText(help->globalPos(), text, m_editor.viewport());
    }
    return true;
  }
  return QObject::eventFilter(watched, event);
}
