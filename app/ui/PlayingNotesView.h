#pragma once
// The notes a song is playing, shown while it plays: each driven channel's current note command
// highlighted in the editor and its pitch marked on the keyboard strip, one colour per channel.
// Refreshed by a UI-thread timer set, at each refresh, for the timer call at which a note can
// next change (the core works it out from the clock), so the window thread sleeps through a
// note however long it lasts; a refresh holds the state lock only to copy a few numbers per
// channel.
#include <QObject>
#include <QPixmap>
#include <QTimer>

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

#include "sequencer/MmlSequencer.h"

class DialogCore;
class EditorSelections;
class QLabel;
class QPlainTextEdit;

class PlayingNotesView : public QObject {
  Q_OBJECT

 public:
  // Keys of the strip: semitones up from its first A, two octaves less the last G#.
  static constexpr int kKeyCount = 23;

  struct Note {
    int channel = 0;
    int from = 0;  // editor positions of the note command
    int to = 0;
    int key = 0;         // 0 .. kKeyCount - 1
    bool muted = false;  // shown greyed
    bool operator==(const Note&) const = default;
  };

  PlayingNotesView(DialogCore& core, QPlainTextEdit& editor, EditorSelections& selections,
                   QLabel& keyboard);

  // A song has just started from the editor's text, which is now in the core's song bytes.
  void Started();
  // Playback has stopped: nothing is shown.
  void Stopped();
  // One refresh, as the timer makes it.
  void Refresh();

  const std::vector<Note>& Notes() const { return m_notes; }
  // The editor highlight is shown only while the editor holds the text that plays.
  bool EditorHighlightShown() const { return !m_edited && !m_notes.empty(); }
  // The channels marked on each key, in channel order.
  std::vector<int> ChannelsOnKey(int key) const;
  // True from Play until the song stops or ends: the view wakes by itself when a note can change.
  bool RefreshRunning() const { return m_running; }

  static QColor ChannelColour(int channel);

 signals:
  // A song has started (true), or the view found it stopped or ended (false).
  void PlayingChanged(bool playing);
  // A refresh found another tempo (it changes only where a note can change, so what shows it
  // needs no timer for it).
  void TempoChanged();
  // The highlighted notes have moved to other places in the editor (or gone).
  void NotesMoved();

 public:
  // What a muted channel's marks are drawn in.
  static QColor MutedColour();
  // The strip's key for a note number with the strip at its default place (from the A below
  // O4 C), notes outside folded onto the nearest edge octave.
  static int KeyOfNote(int32_t noteNumber);
  // The note number of the strip's first key for the song that plays: placed over the song's
  // range of notes at Play.
  int32_t StripBase() const { return m_stripBase; }
  // The rectangle of a key on the 252 x 49 strip where its mark is drawn.
  static QRect MarkArea(int key);

 private:
  void Show(std::vector<Note> notes);
  void ShowSpans();
  void PaintKeyboard();

  DialogCore& m_core;
  QPlainTextEdit& m_editor;
  EditorSelections& m_selections;
  QLabel& m_keyboard;
  QPixmap m_strip;  // the bitmap as the template shows it
  QTimer m_timer;   // single-shot, set anew at each refresh while playing
  std::chrono::milliseconds m_nextWait{1};
  std::vector<int> m_positions;  // editor position of each byte of the song that plays
  std::vector<Note> m_notes;
  std::vector<Note> m_refreshed;  // what the last refresh found
  int32_t m_stripBase;
  bool m_edited = false;  // the editor's text has changed since Play
  bool m_editorShown = false;
  bool m_running = false;
  int32_t m_tempo = 0;
};
