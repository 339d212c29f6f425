#pragma once
// The window's side of playing from where you are, mute and solo, and follow: the keys (F6, F7,
// F8, Ctrl+1..Ctrl+0 with Shift for solo), the right-click menu's channel submenu and 追従
// toggle, and the editor kept on the playing note. What each does is the core's; this only finds
// the editor's place in the song's bytes and routes.
#include <QObject>

#include <cstdint>
#include <vector>

class COrvel_mfcDlg;
class DialogCore;
class PlayingNotesView;
class QAction;
class QMenu;
class QPlainTextEdit;

class PlaybackControls : public QObject {
  Q_OBJECT

 public:
  PlaybackControls(COrvel_mfcDlg& dialog, QPlainTextEdit& editor, PlayingNotesView& notes);

  // F6: from the start of the cursor's line. F7: from the cursor, or the selection in a loop.
  void PlayFromLine();
  void PlayFromCursor();
  void ToggleMute(int channel);
  void ToggleSolo(int channel);

  // The channel submenu (every driven channel's mute and solo, ticked as they are) and the
  // 追従 toggle, appended to the right-click menu.
  void AddToMenu(QMenu& menu);
  QMenu* ChannelMenu() const { return m_channelMenu; }

  // 追従: while playing, the editor scrolls to keep the note of the cursor's channel (channel 1
  // when the cursor is in none) in view. Off until turned on. Looked at when the highlighted
  // notes change (the only time the followed note moves) and when the cursor moves, so it adds
  // no wake-ups of its own.
  bool Following() const { return m_following; }
  void SetFollowing(bool on);
  // One follow step.
  void Follow();

  // The byte offset in bytes (whose editor positions are positions, as DocumentPositionsOfBytes
  // gives them) of an editor position.
  static std::int32_t ByteOffsetOf(const std::vector<int>& positions, int position);

 private:
  void FillChannelMenu();
  std::vector<int>& PositionsOfSong();

  COrvel_mfcDlg& m_dialog;
  DialogCore& m_core;
  QPlainTextEdit& m_editor;
  PlayingNotesView& m_notes;
  QMenu* m_channelMenu = nullptr;
  QAction* m_followAction = nullptr;
  bool m_following = false;
  // Editor positions of the core's song bytes, rebuilt when those bytes change.
  std::vector<int> m_positions;
  const char* m_positionsOf = nullptr;
  std::size_t m_positionsSize = 0;
};
