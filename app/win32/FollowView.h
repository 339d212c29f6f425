#pragma once
// 追従: while a song plays, the editor's view keeps the note of the cursor's channel in sight,
// as long as the editor shows the text that plays.
#include <cstddef>
#include <vector>

#include "platform/win32/WinTypes.h"

class DialogCore;

class FollowView {
 public:
  bool On() const { return m_on; }
  void SetOn(bool on) { m_on = on; }
  // At each refresh while playing: the view scrolled to the note when it has left the view.
  void Follow(HWND editor, DialogCore& core);

 private:
  bool m_on = false;
  // The editor's character place of each byte of the song that plays, made once per song.
  const char* m_placesOf = nullptr;
  std::size_t m_placesSize = 0;
  std::vector<int> m_places;
};
