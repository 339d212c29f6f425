#pragma once
// Window procedures put in front of a control's own, chained, the plain way (GWLP_WNDPROC), the
// chain kept in a table of this process's own. comctl32's SetWindowSubclass finds its chain in a
// window property at every message and again at every DefSubclassProc, which under Wine is a
// request to the wine server each time; the editor gets a few dozen messages at every playing
// note, and with three subclasses on it those requests were most of what the window cost while a
// song played. The window's thread alone adds, removes and dispatches.
#include <cstddef>

#include "platform/win32/WinTypes.h"

namespace control_hooks {

// The rest of the chain below a hook: the hooks under it, then the control's own procedure.
class Next {
 public:
  Next(HWND control, std::size_t below) : m_control(control), m_below(below) {}
  LRESULT operator()(UINT message, WPARAM wParam, LPARAM lParam) const;

 private:
  HWND m_control;
  std::size_t m_below;  // how many hooks are under this one
};

using Hook = LRESULT (*)(HWND control, UINT message, WPARAM wParam, LPARAM lParam, void* owner,
                         const Next& next);

// On top of the control's chain. The chain goes with the control (after WM_NCDESTROY has passed
// it) or hook by hook with Remove.
void Add(HWND control, Hook hook, void* owner);
void Remove(HWND control, Hook hook, void* owner);

}  // namespace control_hooks
