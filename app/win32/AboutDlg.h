#pragma once
// The About box: dialog template 100 with the program's name and version, its icon and OK.
#include "platform/win32/WinTypes.h"

class CAboutDlg {
 public:
  CAboutDlg(HINSTANCE instance, HWND parent) : m_instance(instance), m_parent(parent) {}
  virtual ~CAboutDlg() = default;
  CAboutDlg(const CAboutDlg&) = delete;
  CAboutDlg& operator=(const CAboutDlg&) = delete;

  // Runs the box modally over its parent; OK, Escape and the close box end it.
  INT_PTR DoModal();

 private:
  static INT_PTR CALLBACK DialogProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam);

  HINSTANCE m_instance;
  HWND m_parent;
};
