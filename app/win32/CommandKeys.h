#pragma once
// The keys that press the main window's buttons from anywhere in it, the song editor included:
// F5 presses Play and Shift+F5 presses Stop, as in music editors and IDEs.
#include "platform/win32/WinTypes.h"

class CommandKeys {
 public:
  CommandKeys();
  ~CommandKeys();
  CommandKeys(const CommandKeys&) = delete;
  CommandKeys& operator=(const CommandKeys&) = delete;

  // True when msg was one of the keys; the window then has its command (WM_COMMAND with the
  // button's identifier) and msg is not to be dispatched.
  bool Translate(HWND window, MSG& msg) const;

 private:
  HACCEL m_table = nullptr;
};
