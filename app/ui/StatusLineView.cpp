#include "app/ui/StatusLineView.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>

#include "app/core/DialogCore.h"
#include "app/core/StatusText.h"
#include "app/ui/PlayingNotesView.h"
#include "app/ui/TextExchange.h"

StatusLineView::StatusLineView(DialogCore& core, QPlainTextEdit& editor, PlayingNotesView& notes,
                               QLabel& label)
    : QObject(&label), m_core(core), m_editor(editor), m_label(label) {
  m_timer.setInterval(kRefreshMs);
  connect(&m_timer, &QTimer::timeout, this, &StatusLineView::Refresh);
  connect(&m_editor, &QPlainTextEdit::cursorPositionChanged, this, &StatusLineView::Refresh);
  // The view stops when nothing more shows; the time goes on to the song's end all the same, so
  // the refresh decides for itself when to stop.
  connect(&notes, &PlayingNotesView::PlayingChanged, this, [this](bool playing) {
    m_riding = playing;
    m_notesRefreshes = 0;
    if (playing) {
      m_timer.stop();
    } else {
      m_timer.start();  // the refresh stops it again when the song has stopped or ended
    }
    Refresh();
  });
  connect(&notes, &PlayingNotesView::Refreshed, this, [this] {
    if (!m_riding || ++m_notesRefreshes < kNotesRefreshesPerRefresh) return;
    m_notesRefreshes = 0;
    Refresh();
  });
  Refresh();
}

void StatusLineView::Refresh() {
  const DialogCore::PlaybackPosition position = m_core.ReadPlaybackPosition();
  const SongTimeline& timeline = m_core.Timeline();
  // Stopped, or past the end of a song that ends: only the cursor moves the line now.
  if (!position.playing ||
      (timeline.endCall >= 0 && !timeline.cutAtLimit && position.positionCall >= timeline.endCall))
    m_timer.stop();
  const QTextCursor cursor = m_editor.textCursor();
  StatusFields fields;
  fields.playing = position.playing;
  fields.positionCall = position.positionCall;
  fields.timeline = &timeline;
  fields.tempo = position.tempo;
  fields.line = cursor.blockNumber() + 1;
  fields.column = cursor.positionInBlock() + 1;
  const QString text = ControlTextFromBytes(FormatStatusText(fields));
  if (text == m_shown) return;
  m_shown = text;
  m_label.setText(text);
}
