#include "app/ui/PlayingNotesView.h"

#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

#include "app/core/DialogCore.h"
#include "app/core/KeyboardStrip.h"
#include "app/core/PlayingNotes.h"
#include "app/core/RefreshTiming.h"
#include "app/ui/EditorSelections.h"
#include "app/ui/TextExchange.h"
#include "sequencer/SongTimeline.h"

PlayingNotesView::PlayingNotesView(DialogCore& core, QPlainTextEdit& editor,
                                   EditorSelections& selections, QLabel& keyboard)
    : QObject(&editor),
      m_core(core),
      m_editor(editor),
      m_selections(selections),
      m_keyboard(keyboard),
      m_strip(keyboard.pixmap()),
      m_stripBase(kStripDefaultBase) {
  // Precise: a coarse timer may come late by a twentieth of its wait, which for a long note is
  // more than the clock's period.
  m_timer.setSingleShot(true);
  m_timer.setTimerType(Qt::PreciseTimer);
  connect(&m_timer, &QTimer::timeout, this, &PlayingNotesView::Refresh);
  // The strip's bitmap covers the whole label (an image static is sized to its image) and has no
  // transparency, so the dialog's background beneath it need not be painted at every new mark.
  if (!m_strip.isNull() && !m_strip.hasAlphaChannel()) {
    m_keyboard.setAttribute(Qt::WA_OpaquePaintEvent);
  }
  // Setting extra selections does not count: only the user's edits (or Clear) change the text.
  connect(&m_editor, &QPlainTextEdit::textChanged, this, [this] {
    m_edited = true;
    if (m_editorShown) Show(m_notes);
  });
}

QColor PlayingNotesView::ChannelColour(int channel) {
  // Hues far apart for neighbouring channels, which are the ones a song uses together.
  static constexpr std::array<int, 16> kHues{0,  210, 120, 40, 280, 170, 330, 80,
                                             20, 240, 150, 60, 300, 190, 350, 100};
  return QColor::fromHsv(kHues[static_cast<std::size_t>(channel) % kHues.size()], 200, 230);
}

QColor PlayingNotesView::MutedColour() { return QColor(150, 150, 150); }

int PlayingNotesView::KeyOfNote(int32_t noteNumber) {
  return StripKeyOfNote(noteNumber, kStripDefaultBase);
}

QRect PlayingNotesView::MarkArea(int key) {
  const StripRect area = StripMarkArea(key);
  return {area.x, area.y, area.width, area.height};
}

void PlayingNotesView::Started() {
  // The core's song bytes are only written on this thread, so reading them needs no lock.
  Show({});  // whatever the last song left
  m_positions = DocumentPositionsOfBytes(m_core.Song().view());
  // The highlight's cursors, its repaint and Qt's rectangles for it each measure the lines it
  // lies on; a block's layout otherwise shapes its text anew for every one of them, many times a
  // second while a song plays. Kept shaped instead (a song's text is small); an edit lays the
  // block out again, which drops what was kept.
  for (QTextBlock block = m_editor.document()->begin(); block.isValid(); block = block.next()) {
    if (QTextLayout* layout = block.layout()) layout->setCacheEnabled(true);
  }
  // The song's range of notes, from the core's private run of it at Play.
  const SongTimeline& timeline = m_core.Timeline();
  m_stripBase = StripBaseNote(timeline.sounded, timeline.lowestNote, timeline.highestNote);
  m_edited = false;
  m_running = false;
  m_tempo = 0;
  Refresh();
  m_running = true;
  m_timer.start(m_nextWait);
  emit PlayingChanged(true);
}

void PlayingNotesView::Stopped() {
  m_running = false;
  m_timer.stop();
  Show({});
  emit PlayingChanged(false);
}

void PlayingNotesView::Refresh() {
  const PlayingNotesNow now = ReadPlayingNotes(m_core, m_stripBase);
  // Filled anew each refresh into the same storage: most refreshes find the notes unchanged.
  std::vector<Note>& notes = m_refreshed;
  notes.clear();
  if (now.playing) {
    // Both bounds: the song bytes are replaced only on this thread, but not only at Play.
    const auto positions = static_cast<std::int64_t>(m_positions.size());
    for (const PlayingNote& playing : now.notes) {
      Note note;
      note.channel = playing.channel;
      note.key = playing.key;
      note.muted = playing.muted;
      if (playing.spanned && playing.to < positions) {
        note.from = m_positions[static_cast<std::size_t>(playing.from)];
        note.to = std::max(m_positions[static_cast<std::size_t>(playing.to)], note.from + 1);
      }
      notes.push_back(note);
    }
    m_nextWait = WaitForCall(now.callsUntilChange, now.lastCall, std::chrono::steady_clock::now());
    if (m_running) m_timer.start(m_nextWait);
  } else {
    m_nextWait = kShortestWake;
    if (m_running) {
      m_running = false;
      m_timer.stop();  // the song has ended or stopped: nothing more to follow
      emit PlayingChanged(false);
    }
  }
  if (notes != m_notes) Show(notes);
  if (now.playing && now.tempo != m_tempo) {
    m_tempo = now.tempo;
    emit TempoChanged();
  }
}

namespace {

// What the keyboard strip shows of the notes, and what the editor highlight shows: each is
// redrawn only when its own part changed.
bool SameKeys(const std::vector<PlayingNotesView::Note>& a,
              const std::vector<PlayingNotesView::Note>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return x.channel == y.channel && x.key == y.key && x.muted == y.muted;
  });
}

bool SameSpans(const std::vector<PlayingNotesView::Note>& a,
               const std::vector<PlayingNotesView::Note>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return x.channel == y.channel && x.from == y.from && x.to == y.to && x.muted == y.muted;
  });
}

}  // namespace

void PlayingNotesView::Show(std::vector<Note> notes) {
  const bool keysChanged = !SameKeys(notes, m_notes);
  const bool spansChanged = !SameSpans(notes, m_notes) || m_edited;
  m_notes = std::move(notes);
  if (spansChanged) ShowSpans();
  if (keysChanged) PaintKeyboard();
  if (spansChanged) emit NotesMoved();
}

void PlayingNotesView::ShowSpans() {
  QList<QTextEdit::ExtraSelection> selections;
  const QColor base = m_editor.palette().color(QPalette::Base);
  if (!m_edited) {
    for (const Note& note : m_notes) {
      if (note.to <= note.from) continue;
      // Half the channel's colour over the editor's background keeps the text readable on it.
      const QColor colour = note.muted ? MutedColour() : ChannelColour(note.channel);
      const QColor background((colour.red() + base.red()) / 2, (colour.green() + base.green()) / 2,
                              (colour.blue() + base.blue()) / 2);
      QTextEdit::ExtraSelection selection;
      selection.cursor = QTextCursor(m_editor.document());
      selection.cursor.setPosition(note.from);
      selection.cursor.setPosition(note.to, QTextCursor::KeepAnchor);
      selection.format.setBackground(background);
      selections.append(selection);
    }
  }
  m_editorShown = !selections.isEmpty();
  // An empty layer set again would still make the editor repaint: skip it.
  if (m_editorShown || !m_selections.Of(EditorSelections::kPlayingNotes).isEmpty()) {
    m_selections.Set(EditorSelections::kPlayingNotes, std::move(selections));
  }
}

std::vector<int> PlayingNotesView::ChannelsOnKey(int key) const {
  std::vector<int> channels;
  for (const Note& note : m_notes) {
    if (note.key == key) channels.push_back(note.channel);
  }
  return channels;
}

void PlayingNotesView::PaintKeyboard() {
  if (m_strip.isNull()) return;
  if (m_notes.empty()) {
    m_keyboard.setPixmap(m_strip);
    return;
  }
  QPixmap strip = m_strip.copy();
  QPainter painter(&strip);
  painter.setPen(Qt::NoPen);
  for (int key = 0; key < kKeyCount; ++key) {
    const std::vector<int> channels = ChannelsOnKey(key);
    if (channels.empty()) continue;
    // Channels on one key share its mark side by side.
    const QRect area = MarkArea(key);
    const int count = static_cast<int>(channels.size());
    for (int i = 0; i < count; ++i) {
      const int left = area.left() + area.width() * i / count;
      const int right = area.left() + area.width() * (i + 1) / count;
      const int channel = channels[static_cast<std::size_t>(i)];
      QColor colour = ((m_core.AudibleChannels() >> channel) & 1u) != 0 ? ChannelColour(channel)
                                                                        : MutedColour();
      colour.setAlpha(170);
      painter.fillRect(QRect(left, area.top(), std::max(right - left, 1), area.height()), colour);
    }
  }
  painter.end();
  m_keyboard.setPixmap(strip);
}
