#pragma once
// The keys that give the main window its commands from anywhere in it, the song editor included:
// F5 presses Play and Shift+F5 Stop, as in music editors and IDEs; F6 plays from the cursor's
// line, F7 from the cursor (a selection in a loop), F8 stops; Ctrl+O, Ctrl+S, Ctrl+Shift+S and
// Ctrl+N are the file commands; Ctrl+1..9 and Ctrl+0 mute channels 1 to 10, with Shift they solo
// them; Ctrl+A selects all of the editor's text.
#include "platform/win32/WinTypes.h"

// The window's commands beyond its buttons: the keys' and the right-click menu's.
namespace command {
inline constexpr int kOpen = 0x9001;
inline constexpr int kSaveAs = 0x9002;
inline constexpr int kExport = 0x9003;
inline constexpr int kNew = 0x9004;
inline constexpr int kSave = 0x9005;
inline constexpr int kPlayFromLine = 0x9006;
inline constexpr int kPlayFromCursor = 0x9007;
inline constexpr int kStop = 0x9008;
inline constexpr int kSelectAll = 0x9009;
inline constexpr int kRecentFirst = 0x9100;  // + the recent file's place
inline constexpr int kMuteFirst = 0x9200;    // + the channel
inline constexpr int kSoloFirst = 0x9300;    // + the channel
inline constexpr int kChannels = 16;
inline constexpr int kKeyedChannels = 10;
}  // namespace command

class CommandKeys {
 public:
  CommandKeys();
  ~CommandKeys();
  CommandKeys(const CommandKeys&) = delete;
  CommandKeys& operator=(const CommandKeys&) = delete;

  // True when msg was one of the keys; the window then has its command (WM_COMMAND with the
  // button's or command's identifier) and msg is not to be dispatched.
  bool Translate(HWND window, MSG& msg) const;

 private:
  HACCEL m_table = nullptr;
};
