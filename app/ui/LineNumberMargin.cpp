#include "app/ui/LineNumberMargin.h"

#include <algorithm>

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>

#include "app/core/EditorView.h"
#include "app/ui/DialogEdit.h"

LineNumberMargin::LineNumberMargin(DialogEdit& editor) : QWidget(&editor), m_editor(editor) {
  setObjectName(QStringLiteral("lineNumbers"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
  connect(&editor, &QPlainTextEdit::blockCountChanged, this, [this] { Fit(); });
  connect(&editor, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
    if (!m_shown) return;
    if (dy != 0) {
      scroll(0, dy);
    } else {
      update(0, rect.y(), width(), rect.height());
    }
  });
  editor.installEventFilter(this);
}

int LineNumberMargin::MarginWidth() const {
  return 6 + fontMetrics().horizontalAdvance(QLatin1Char('9')) *
                 LineNumberDigits(m_editor.blockCount());
}

void LineNumberMargin::SetShown(bool shown) {
  m_shown = shown;
  setVisible(shown);
  Fit();
}

void LineNumberMargin::Fit() {
  const int margin = m_shown ? MarginWidth() : 0;
  m_editor.SetLeftMargin(margin);
  const QRect contents = m_editor.contentsRect();
  setGeometry(contents.left(), contents.top(), margin, m_editor.viewport()->height());
  update();
}

bool LineNumberMargin::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &m_editor &&
      (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
    Fit();
  return QWidget::eventFilter(watched, event);
}

void LineNumberMargin::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), palette().color(QPalette::Window));
  painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
  const int lineHeight = fontMetrics().height();
  for (QTextBlock block = m_editor.FirstVisibleBlock(); block.isValid(); block = block.next()) {
    const QRectF rect = m_editor.BlockRect(block);
    if (rect.top() > event->rect().bottom()) break;
    if (block.isVisible() && rect.bottom() >= event->rect().top()) {
      painter.drawText(0, static_cast<int>(rect.top()), width() - 3, lineHeight, Qt::AlignRight,
                       QString::number(block.blockNumber() + 1));
    }
  }
}
