#include "app/ui/StatusLineView.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>

#include "app/core/DialogCore.h"
#include "app/core/RefreshTiming.h"
#include "app/core/StatusText.h"
#include "app/ui/PlayingNotesView.h"
#include "app/ui/TextExchange.h"

StatusLineView::StatusLineView(DialogCore& core, QPlainTextEdit& editor, PlayingNotesView& notes,
                               QLabel& label)
    : QObject(&label), m_core(core), m_editor(editor), m_label(label) {
  // Precise, so the second turns over on the line when it does in the song.
  m_timer.setSingleShot(true);
  m_timer.setTimerType(Qt::PreciseTimer);
  connect(&m_timer, &QTimer::timeout, this, &StatusLineView::Refresh);
  connect(&m_editor, &QPlainTextEdit::cursorPositionChanged, this, &StatusLineView::Refresh);
  // Play and Stop; the notes' end is not the time's, which the refresh follows to the song's end.
  connect(&notes, &PlayingNotesView::PlayingChanged, this, &StatusLineView::Refresh);
  connect(&notes, &PlayingNotesView::TempoChanged, this, &StatusLineView::Refresh);
  Refresh();
}

void StatusLineView::Refresh() {
  const DialogCore::PlaybackPosition position = m_core.ReadPlaybackPosition();
  const SongTimeline& timeline = m_core.Timeline();
  // Stopped, or past the end of a song that ends: only the cursor moves the line now.
  const std::int64_t calls =
      position.playing
          ? CallsUntilPlayTimeChanges(position.positionCall, timeline, position.callsUntilWrap)
          : kNoChangeDue;
  if (calls == kNoChangeDue) {
    m_timer.stop();
  } else {
    m_timer.start(WaitForCall(calls, position.lastCall, std::chrono::steady_clock::now()));
  }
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
