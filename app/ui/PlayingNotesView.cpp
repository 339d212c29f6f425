#include "app/ui/PlayingNotesView.h"

#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <mutex>

#include "app/core/DialogCore.h"
#include "app/core/KeyboardStrip.h"
#include "app/ui/EditorSelections.h"
#include "app/ui/TextExchange.h"
#include "sequencer/SongTimeline.h"
#include "sequencer/TextCursor.h"

namespace {

// The strip's geometry: white keys 18 pixels wide from its left edge, A to G twice; black keys
// 12 wide, 6 short of the next white key's left edge, down to y 28.
constexpr int kWhiteWidth = 18;
constexpr int kBlackWidth = 12;
constexpr int kBlackBottom = 28;
constexpr int kStripHeight = 49;

// Per semitone up from A: the white key it is, or the white key left of the black key it is.
constexpr std::array<int, 12> kWhiteIndex{0, 0, 1, 2, 2, 3, 3, 4, 5, 5, 6, 6};
constexpr std::array<bool, 12> kBlack{false, true,  false, false, true,  false,
                                      true,  false, false, true,  false, true};

}  // namespace

PlayingNotesView::PlayingNotesView(DialogCore& core, QPlainTextEdit& editor,
                                   EditorSelections& selections, QLabel& keyboard)
    : QObject(&editor),
      m_core(core),
      m_editor(editor),
      m_selections(selections),
      m_keyboard(keyboard),
      m_strip(keyboard.pixmap()),
      m_stripBase(kStripDefaultBase) {
  m_timer.setInterval(kRefreshMs);
  connect(&m_timer, &QTimer::timeout, this, &PlayingNotesView::Refresh);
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
  const int octave = key / 12;
  const int semitone = key % 12;
  const int white = octave * 7 + kWhiteIndex[static_cast<std::size_t>(semitone)];
  if (kBlack[static_cast<std::size_t>(semitone)]) {
    const int left = (white + 1) * kWhiteWidth - kBlackWidth / 2;
    return {left + 2, kBlackBottom - 7, kBlackWidth - 4, 6};
  }
  // Below the black keys, over the key's letter, which shows through the translucent mark.
  return {white * kWhiteWidth + 3, kBlackBottom + 2, kWhiteWidth - 5,
          kStripHeight - kBlackBottom - 5};
}

void PlayingNotesView::Started() {
  // The core's song bytes are only written on this thread, so reading them needs no lock.
  Show({});  // whatever the last song left
  m_positions = DocumentPositionsOfBytes(m_core.m_song.view());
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
  Refresh();
  m_timer.start();
  emit PlayingChanged(true);
}

void PlayingNotesView::Stopped() {
  m_timer.stop();
  Show({});
  emit PlayingChanged(false);
}

void PlayingNotesView::Refresh() {
  std::array<ChannelState, CMmlSequencer::kChannelCount> states;
  int driven = 0;
  bool playing = false;
  {
    const std::lock_guard guard(m_core.StateLock());
    const CMmlSequencer& sequencer = m_core.m_sequencer;
    const char* song = m_core.m_song.constData();
    // A song whose every channel has ended plays nothing more until the next Play (which starts
    // the refresh again): the window goes back to idle then, not at Stop.
    playing =
        sequencer.m_playing.load(std::memory_order_relaxed) && !sequencer.AllDrivenChannelsEnded();
    driven = sequencer.DrivenChannelCount();
    for (int c = 0; c < driven; ++c) {
      const MmlChannel& channel = sequencer.m_channels[static_cast<std::size_t>(c)];
      ChannelState& state = states[static_cast<std::size_t>(c)];
      state.textOffset = static_cast<int32_t>(channel.text - song);
      state.noteStart = channel.noteStart;
      state.noteEnd = channel.noteEnd;
      state.noteNumber = CMmlSequencer::NoteNumber(channel);
      state.sounding = channel.silent == 0;
    }
  }
  // Filled anew each refresh into the same storage: most refreshes find the notes unchanged.
  std::vector<Note>& notes = m_refreshed;
  notes.clear();
  const char* song = m_core.m_song.constData();
  const std::uint32_t audible = m_core.AudibleChannels();
  if (playing) {
    // Both bounds: the song bytes are replaced only on this thread, but not only at Play.
    const auto bytes = std::min(static_cast<int64_t>(m_positions.size()) - 1,
                                static_cast<int64_t>(m_core.m_song.size()));
    for (int c = 0; c < driven; ++c) {
      const ChannelState& state = states[static_cast<std::size_t>(c)];
      if (!state.sounding || state.noteStart < 0) continue;
      const int64_t from = int64_t{state.textOffset} + state.noteStart;
      int64_t to = int64_t{state.textOffset} + state.noteEnd;
      // The blanks read while looking for an accidental are not the note's.
      if (to <= bytes) {
        while (to > from + 1 && orvel::sequencer::IsBlank(static_cast<unsigned char>(song[to - 1])))
          --to;
      }
      Note note;
      note.channel = c;
      note.key = StripKeyOfNote(state.noteNumber, m_stripBase);
      note.muted = ((audible >> c) & 1u) == 0;
      if (from >= 0 && to <= bytes && from < to) {
        note.from = m_positions[static_cast<std::size_t>(from)];
        note.to = std::max(m_positions[static_cast<std::size_t>(to)], note.from + 1);
      }
      notes.push_back(note);
    }
  } else if (m_timer.isActive()) {
    m_timer.stop();  // the song has ended or stopped: nothing more to follow
    emit PlayingChanged(false);
  }
  if (notes != m_notes) Show(notes);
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
