#pragma once
// The song in the editor as a document: the file it was opened from or saved to, and the text as
// it was then, against which the editor's text counts as changed. Texts are the song's code page
// 932 bytes; paths are the system's own file names.
#include <string>
#include <string_view>

class SongDocument {
 public:
  // The text the editor holds after start-up (the song file's or the demonstration song): no
  // file of the user's is open, and that text is the unchanged state.
  void Start(std::string_view text);
  void Opened(std::string path, std::string_view text);
  void Saved(std::string path, std::string_view text);
  // An empty song with no file.
  void Emptied();
  // A song converted from another player's file: no file of ours is open (saving it asks for a
  // name, so the source is never overwritten), and all of it counts as changed.
  void Converted();

  const std::string& Path() const { return m_path; }
  bool Named() const { return !m_path.empty(); }
  bool Modified(std::string_view text) const { return text != m_kept; }
  // Replacing text would lose work: it was changed and is not empty.
  bool WouldLose(std::string_view text) const { return Modified(text) && !text.empty(); }
  // Closing asks whether to save: a file of the user's is open and the text differs from it.
  bool AsksAtClose(std::string_view text) const { return Named() && Modified(text); }
  // What the caption shows before the window's own: "song.mml * - " for a changed file,
  // "song.mml - " for an unchanged one, "* - " for a changed song without a file, and nothing
  // for the start-up text as it was loaded.
  std::string CaptionPrefix(std::string_view text) const;

 private:
  std::string m_path;
  std::string m_kept;
};

// The name a save writes to: name with ".mml" added when the song file filter was chosen and
// its last part has no suffix, as file dialogs do; otherwise name as typed.
std::string WithSongSuffix(std::string name, bool songFilterChosen);
