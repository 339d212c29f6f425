#include "app/ui/SongDiagnosticsView.h"

#include <QHelpEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QToolTip>

#include <algorithm>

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
  m_redraw.setSingleShot(true);
  m_redraw.setInterval(0);
  connect(&m_quiet, &QTimer::timeout, this, &SongDiagnosticsView::CheckNow);
  connect(&m_redraw, &QTimer::timeout, this, &SongDiagnosticsView::ShowVisibleMarks);
  connect(&m_editor, &QPlainTextEdit::textChanged, this, [this] {
    ++m_textGeneration;  // whatever is being checked now is of an older text
    m_quiet.start();
  });
  // Scrolled (which asks for the whole viewport) or laid out anew: the marks on screen may be
  // others now. A smaller rectangle is a few lines drawn again (the playing notes' highlight,
  // many times a second), which shows no other text.
  connect(&m_editor, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
    if (dy != 0 || rect.contains(m_viewport->rect())) m_redraw.start();
  });
  // Scrolling sideways moves the viewport's pixels without an update request.
  connect(m_editor.horizontalScrollBar(), &QScrollBar::valueChanged, &m_redraw,
          qOverload<>(&QTimer::start));
  m_viewport->installEventFilter(this);
  m_checker = std::make_unique<BackgroundCheck>(
      CheckLanguage::Japanese,
      [this](uint64_t generation, std::string bytes, std::vector<SongDiagnostic> diagnostics) {
        QMetaObject::invokeMethod(
            this,
            [this, generation, bytes = std::move(bytes), diagnostics = std::move(diagnostics)] {
              Apply(generation, bytes, diagnostics);
            },
            Qt::QueuedConnection);
      });
}

SongDiagnosticsView::~SongDiagnosticsView() { Stop(); }

void SongDiagnosticsView::Stop() {
  m_quiet.stop();
  m_checker->Stop();
}

void SongDiagnosticsView::CheckNow() {
  m_quiet.stop();
  m_checker->Submit(m_textGeneration, BytesFromControlText(m_editor.toPlainText()).str(),
                    m_channelCount());
}

void SongDiagnosticsView::Apply(uint64_t generation, const std::string& bytes,
                                const std::vector<SongDiagnostic>& diagnostics) {
  // Only for the very text checked: an edit since (even one not yet handed to the checker)
  // leaves the result unused, and the check that follows the edit brings the next.
  if (generation != m_textGeneration || m_checker->Stopping()) return;
  const std::vector<int> positions = DocumentPositionsOfBytes(bytes);
  m_diagnostics = diagnostics;
  m_checkedText = bytes;
  m_index = MarkIndex(m_diagnostics, positions);
  m_marks.clear();
  m_marks.reserve(m_diagnostics.size());
  for (const SongDiagnostic& d : m_diagnostics) {
    Mark mark;
    mark.from = positions[static_cast<std::size_t>(d.begin)];
    mark.to = std::max(positions[static_cast<std::size_t>(d.end)], mark.from + 1);
    mark.warning = d.severity == SongDiagnostic::Severity::Warning;
    mark.message = ControlTextFromBytes(d.message);
    m_marks.push_back(std::move(mark));
  }
  m_warnings = CountWarnings(m_diagnostics);
  m_shownGeneration = generation;
  m_drawnFor = {};
  ShowVisibleMarks();
  emit Checked(m_warnings);
}

void SongDiagnosticsView::ShowVisibleMarks() {
  // Marks of a text edited since stay as the editor moved them, until the next result.
  if (m_shownGeneration != m_textGeneration) return;
  const QRect area = m_viewport->rect();
  // The corners find the lines on screen; a line scrolled sideways is known by the scroll bar
  // alone (the corners lie in the margins above and below it).
  const std::tuple<uint64_t, int, int, int> visible{
      m_shownGeneration, m_editor.cursorForPosition(area.topLeft()).position(),
      m_editor.cursorForPosition(area.bottomRight()).position(),
      m_editor.horizontalScrollBar()->value()};
  // Drawing the underlines asks for a repaint too: nothing to do when the same text shows.
  if (m_drawnFor == visible) return;
  m_drawnFor = visible;
  QList<QTextEdit::ExtraSelection> selections;
  const int characters = std::max(m_editor.document()->characterCount() - 1, 0);
  // Each block on screen, from the first visible character of it to the last: a long line
  // scrolled sideways shows only a stretch of its marks.
  const QTextBlock last = m_editor.cursorForPosition(area.bottomRight()).block();
  for (QTextBlock block = m_editor.cursorForPosition(area.topLeft()).block();
       block.isValid() && static_cast<std::size_t>(selections.size()) < kMostShown;
       block = block.next()) {
    QTextCursor start(block);
    QTextCursor end(block);
    end.movePosition(QTextCursor::EndOfBlock);
    const int top = std::clamp(m_editor.cursorRect(start).center().y(), area.top(), area.bottom());
    const int bottom = std::clamp(m_editor.cursorRect(end).center().y(), area.top(), area.bottom());
    const int from = m_editor.cursorForPosition(QPoint(area.left(), top)).position();
    const int to = m_editor.cursorForPosition(QPoint(area.right(), bottom)).position() + 1;
    const std::size_t room = kMostShown - static_cast<std::size_t>(selections.size());
    for (const MarkSpan& span : m_index.In(std::max(from, block.position()), to, room)) {
      const Mark& mark = m_marks[span.diagnostic];
      QTextEdit::ExtraSelection selection;
      selection.cursor = QTextCursor(m_editor.document());
      selection.cursor.setPosition(std::min(span.from, characters));
      selection.cursor.setPosition(std::min(span.to, characters), QTextCursor::KeepAnchor);
      selection.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
      selection.format.setUnderlineColor(mark.warning ? QColor(0xD0, 0x20, 0x20)
                                                      : QColor(0x20, 0x60, 0xD0));
      selections.append(selection);
    }
    if (block == last) break;
  }
  m_selections.Set(EditorSelections::kDiagnostics, std::move(selections));
}

QString SongDiagnosticsView::ToolTipAt(int position) const {
  if (m_shownGeneration != m_textGeneration) return {};
  std::vector<std::size_t> shown;
  for (const MarkSpan& span : m_index.At(position)) {
    if (std::find(shown.begin(), shown.end(), span.diagnostic) == shown.end())
      shown.push_back(span.diagnostic);
  }
  if (shown.empty()) return {};
  // Rich text, so that a long message wraps instead of running off the screen.
  QString text = QStringLiteral("<qt>");
  for (std::size_t index : shown) {
    text += QStringLiteral("<p>") + m_marks[index].message.toHtmlEscaped() + QStringLiteral("</p>");
  }
  return text + QStringLiteral("</qt>");
}

bool SongDiagnosticsView::eventFilter(QObject* watched, QEvent* event) {
  // The viewport is compared as it was when the filter went in: while the editor is being
  // destroyed, its viewport still sends events here, and the editor can no longer be asked.
  if (watched != m_viewport) return QObject::eventFilter(watched, event);
  if (event->type() == QEvent::Resize) m_redraw.start();
  if (event->type() == QEvent::ToolTip) {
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
