#pragma once
// The main window made resizable and maximisable, its controls placed for its size as the core's
// WindowLayout says (the editor and the panel take the space, the buttons keep their size), the
// status line along the bottom, and a list below the editor when one is shown. Its least size is
// the one start-up gave it.
#include <vector>

#include "app/core/UserConfig.h"
#include "platform/win32/WinTypes.h"

class GrowingWindow {
 public:
  // After the status line is made: the window's client area as it stands is the least one.
  GrowingWindow(HWND dialog, HWND statusLine);

  // A window shown below the editor, taking that much of the editor's height; null for none.
  void SetBelowEditor(HWND below, int height);
  // WM_SIZE: every control to its place for the client area's size.
  void Apply();
  // WM_GETMINMAXINFO: never below the least size.
  void LimitTracking(LPARAM minMaxInfo) const;

  // The kept size (and maximised state) back, and the size to keep.
  void Restore(const WindowConfig& config);
  void Keep(WindowConfig& config) const;

 private:
  struct Placed {
    HWND control;
    RECT rect;  // in the client area at the least size
    int role;   // the layout's GrowRole
  };
  SIZE OuterSize(int clientWidth, int clientHeight) const;

  HWND m_dialog;
  std::vector<Placed> m_placed;
  HWND m_status;
  RECT m_statusRect{};
  SIZE m_least{};  // client area
  HWND m_below = nullptr;
  int m_belowHeight = 0;
};
